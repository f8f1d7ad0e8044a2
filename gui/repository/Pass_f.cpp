/*
 * Builds the modal password window: a label tied to an input that masks what is typed and takes at
 * most kMaxLength characters, plus an Apply button that accepts the dialog. askPassword makes a
 * window on the stack, runs it modally and returns the typed text only when exec reports Accepted.
 * Closing the window any other way gives nullopt.
 */
#include "Pass_f.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "repository_captions.h"

namespace zelt {

TPass::TPass(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Pass"));
  setWindowTitle(QString::fromUtf8(captions::kPassCaption));
  PassLabel = new QLabel(QString::fromUtf8(captions::kPassLabel), this);
  PassLabel->setObjectName(QStringLiteral("PassLabel"));
  PassEdit = new QLineEdit(this);
  PassEdit->setObjectName(QStringLiteral("PassEdit"));
  PassEdit->setMaxLength(kMaxLength);
  PassEdit->setEchoMode(QLineEdit::Password);
  // Every typed character shows as "*", whatever the style's own mask character is.
  PassEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  // With the buddy set, the label's shortcut, if its caption has one, moves the focus to the
  // input.
  PassLabel->setBuddy(PassEdit);
  ApplyB = new QPushButton(QString::fromUtf8(captions::kPassApply), this);
  ApplyB->setObjectName(QStringLiteral("ApplyB"));
  // As the default button, Apply is also clicked by Enter in the input, which accepts the window.
  ApplyB->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PassLabel);
  layout->addWidget(PassEdit);
  layout->addWidget(ApplyB, 0, Qt::AlignHCenter);
  setFixedWidth(220);

  connect(ApplyB, &QPushButton::clicked, this, &TPass::ApplyBClick);
}

std::optional<QString> TPass::askPassword(QWidget* parent) {
  TPass window(parent);
  if (window.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return window.password();
}

QString TPass::password() const {
  return PassEdit->text();
}

void TPass::ApplyBClick() {
  accept();
}

void TPass::saveScreenshots(const QString& folder) {
  // Polishing the widget and activating the layout first gives the picture the sizes a shown
  // window would have, even when the window was never shown.
  ensurePolished();
  if (layout() != nullptr) {
    layout()->activate();
  }
  grab().save(QDir(folder).filePath(QStringLiteral("TPass.png")));
}

}  // namespace zelt
