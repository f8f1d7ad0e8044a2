#pragma once

namespace zelt {

struct BoxState {
  bool checked = false;
  bool enabled = false;
  bool operator==(const BoxState&) const = default;
};

// The state of the settings window's connection and service-mode controls. The link owns it
// and changes it as the connection moves between states; the window only mirrors it.
struct ServicePanel {
  BoxState handAngle;             // "Принудительный угол"
  bool handAngleValueEnabled = false;
  double handAngleValue = 0.0;    // 0..50, step 0.5
  BoxState testCyl;               // "Тест коммутатора"
  bool testCylNumEnabled = false;
  int testCylNum = 1;             // 1..6
  BoxState puskAngle;             // "Пусковой угол"
  BoxState autoWave;              // "Автоколебательный режим"
  BoxState hotSpark;              // "Просушка свечей"
  BoxState oscill{false, true};   // "Анализатор", enabled at start
  bool portOnEnabled = true;      // "Подключиться"
  bool portOffEnabled = false;    // "Отключиться"
  bool portSettingEnabled = true; // "Настройка порта"
  bool writeFirmwareEnabled = true;
};

}  // namespace zelt
