#include "shell/fit_text_button.h"

#include <QFontMetrics>

namespace lumistrip {

FitTextButton::FitTextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void FitTextButton::setText(const QString& text) {
    QPushButton::setText(text);
    _adjust_font_size();
}

void FitTextButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    _adjust_font_size();
}

void FitTextButton::_adjust_font_size() {
    QFont font = this->font();
    // A font sized in pixels has no point size; it starts again from 10 pt.
    int size = font.pointSize() > 0 ? font.pointSize() : 10;
    font.setPointSize(size);
    // The style sheet's padding and borders are not taken off: only the
    // contents margins, which are zero unless set.
    const int available = contentsRect().width();
    while (QFontMetrics(font).horizontalAdvance(text()) > available && size > 5) {
        --size;
        font.setPointSize(size);
    }
    setFont(font);
}

}  // namespace lumistrip
