/*
 * Builds the "no link" label: bold white on red, with its hint as the tooltip. The Maximum, Fixed
 * size policy keeps it no larger than its text.
 */
#include "no_link_mark.h"

#include "text/link_state_texts.h"

namespace zelt {

NoLinkMark::NoLinkMark(QWidget* parent) : QLabel(QString::fromUtf8(texts::kNoLink), parent) {
  setObjectName(QStringLiteral("NoLinkMark"));
  setToolTip(QString::fromUtf8(texts::kNoLinkHint));
  setStyleSheet(
      QStringLiteral("QLabel { color: white; background: #b00000; font-weight: bold; padding: 1px 6px; }"));
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

}  // namespace zelt
