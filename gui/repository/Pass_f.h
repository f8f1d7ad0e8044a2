#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelt {

// The password window of a deletion: one input of at most 8 characters shown as "*", and
// "Применить", which hands the typed text over and closes the window. Created for one
// question, shown modally.
class TPass : public QDialog {
  Q_OBJECT
 public:
  explicit TPass(QWidget* parent = nullptr);

  // Shows the window modally: the typed text after "Применить", nothing when the window was
  // closed any other way.
  static std::optional<QString> askPassword(QWidget* parent);

  // The typed text; valid after "Применить".
  [[nodiscard]] QString password() const;
  void ApplyBClick();
  void saveScreenshots(const QString& folder);

  static constexpr int kMaxLength = 8;

  QLabel* PassLabel = nullptr;
  QLineEdit* PassEdit = nullptr;
  QPushButton* ApplyB = nullptr;
};

}  // namespace zelt
