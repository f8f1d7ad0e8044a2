// The usage texts of zelt-cli: one per command, in the program's language. A new command adds
// its row here; `--help` and `-h` on any command line print the row of the command named.
#include "usage.h"

#include <iterator>

namespace zelt::cli {
namespace {

// One help row: the group and command as typed on the command line, and a text that ends with its
// own newline.
struct CommandHelp {
  const char* group;
  const char* command;
  const char* text;
};

// Rows print in this order in the full list. commandUsage returns the first row whose group and
// command both match exactly.
constexpr CommandHelp kCommands[] = {
    {"link", "identify",
     "zelt-cli link identify --port PATH [--baud N] [--timeout S]\n"
     "  Подключается к блоку и печатает его идентификацию.\n"},
    {"link", "read",
     "zelt-cli link read --port PATH -o OUT.zfd [--baud N] [--timeout S]\n"
     "  Считывает из блока параметры и калибровки в файл карты.\n"},
    {"link", "write",
     "zelt-cli link write --port PATH IN.zfd [--params] [--baud N] [--timeout S]\n"
     "  Записывает в блок калибровки (с --params и параметры) и сверяет их, считав обратно.\n"},
    {"link", "monitor",
     "zelt-cli link monitor --port PATH --log OUT.zfl (--records N | --seconds S) [--with-maps]\n"
     "                      [--gps PORT] [--baud N] [--timeout S]\n"
     "  Записывает журнал телеметрии: --with-maps сохраняет в нём калибровки блока,\n"
     "  --gps берёт скорость от приёмника GPS на порту PORT.\n"},
    {"link", "mode",
     "zelt-cli link mode --port PATH MODE [ARG] [--baud N] [--timeout S]\n"
     "  Включает сервисный режим: 0..6 или none, start, angle, test, wave, dry, analyzer.\n"},
    {"link", "flash",
     "zelt-cli link flash --port PATH FIRMWARE.zbf [--baud N] [--timeout S]\n"
     "  Обновляет прошивку через загрузчик.\n"},
    {"link", "soak",
     "zelt-cli link soak --port PATH [--seconds S] [--seed N] [--baud N] [--timeout S]\n"
     "  Записывает и считывает калибровки и параметры снова и снова, сверяя каждое значение\n"
     "  и телеметрию (по умолчанию 60 с).\n"},
    {"map", "show",
     "zelt-cli map show FILE [--into N] [--json]\n"
     "  Печатает карту .zfd, .z5u или .kvz (--into: характеристика 0..3 для файла .kvz).\n"},
    {"map", "convert",
     "zelt-cli map convert IN OUT.zfd [--into N]\n"
     "  Загружает карту и сохраняет её как .zfd.\n"},
    {"map", "diff",
     "zelt-cli map diff A B [--json] [--into N]\n"
     "  Печатает различия двух карт; код выхода 0 — карты равны, 1 — различаются, 2 — ошибка.\n"},
    {"map", "table",
     "zelt-cli map table FILE --characteristic N [--csv]\n"
     "  Печатает характеристику N (0..7, \"Бензин 1\" — 0) сеткой: расходы по строкам, обороты по\n"
     "  столбцам (с --csv все 27 точек, первая строка load\\rpm и обороты сетки).\n"},
    {"map", "apply",
     "zelt-cli map apply FILE GRID.csv --characteristic N -o OUT\n"
     "  Заменяет характеристику N значениями сетки (в виде map table --csv или из электронной\n"
     "  таблицы: запятая или точка с запятой, десятичная точка или запятая) и сохраняет в OUT.\n"
     "  Код выхода 2 и строка на каждую неверную ячейку — ничего не записано.\n"},
    {"log", "show",
     "zelt-cli log show FILE [--csv | --json]\n"
     "  Печатает записи журнала .zfl или отсчёты осциллограммы .zfo.\n"},
    {"log", "analyze",
     "zelt-cli log analyze LOG... [--csv | --json] [--map FILE] [--tolerance DEG]\n"
     "  Где работал двигатель на карте, ячейка за ячейкой, и где УОЗ отличается от карты больше\n"
     "  чем на DEG градусов (по умолчанию 1). --map: карта для журналов без своих калибровок.\n"},
    {"log", "runs",
     "zelt-cli log runs LOG... [--csv | --json]\n"
     "  Разгоны: по скорости GPS 0-60, 0-100, 60-100 км/ч; без GPS 2000-5000 об/мин\n"
     "  при полной нагрузке.\n"},
};

// Printed after the rows when the link group or the full list is shown.
constexpr const char* kLinkNote =
    "Команды связи ждут не дольше --timeout S секунд (по умолчанию 10) без продвижения.\n";

// An empty group lists every row. A group that matches no row gives empty text, which usageFor
// replaces with the full list. Only the first line of each text gets the two-space indent;
// continuation lines carry their own.
std::string groupUsage(const QString& group) {
  std::string text;
  for (const auto& c : kCommands) {
    if (group.isEmpty() || group == QLatin1String(c.group)) text += std::string("  ") + c.text;
  }
  if (group.isEmpty() || group == QLatin1String("link")) text += kLinkNote;
  return text;
}

}  // namespace

// True for "--help" or "-h" anywhere in the arguments, or "help" as the first word; for example
// "map diff -h" or "help map".
bool helpAsked(const QStringList& args) {
  return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")) ||
         (!args.isEmpty() && args[0] == QLatin1String("help"));
}

// Returns an empty string when no row matches; usageFor takes that as the signal to fall back to a
// group or to the full list.
std::string commandUsage(const char* group, const char* command) {
  for (const auto& c : kCommands) {
    if (std::string_view(c.group) == group && std::string_view(c.command) == command) {
      return std::string("Использование: ") + c.text;
    }
  }
  return {};
}

// Traced cases: "map diff --help" finds the diff row; "map --help" finds no row for command
// "--help" and prints the header with the map group; "help map" finds no row and no group named
// "help", so it prints the full list.
std::string usageFor(const QStringList& args) {
  if (args.size() >= 2) {
    const std::string one = commandUsage(args[0].toStdString().c_str(), args[1].toStdString().c_str());
    if (!one.empty()) return one;
  }
  const QString group = args.isEmpty() ? QString() : args[0];
  std::string text = "Использование: zelt-cli КОМАНДА ... (--help после команды — её описание)\n";
  const std::string groupText = groupUsage(group);
  // The general header always comes first, followed by the group's rows or, when the group matched
  // nothing, every row.
  return text + (groupText.empty() ? groupUsage({}) : groupText);
}

}  // namespace zelt::cli
