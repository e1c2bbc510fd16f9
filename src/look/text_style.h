#pragma once
#include <QFont>

namespace quillet {

// The desktop text styles the task views use, as pixel sizes of the system font.
enum class TextStyle { largeTitle, title2, headline, body, subheadline, footnote, caption };

inline QFont textFont(TextStyle style, QFont::Weight weight = QFont::Normal) {
    QFont font;
    int size = 13;
    switch (style) {
    case TextStyle::largeTitle:
        size = 26;
        break;
    case TextStyle::title2:
        size = 17;
        break;
    case TextStyle::headline:
        size = 13;
        break;
    case TextStyle::body:
        size = 13;
        break;
    case TextStyle::subheadline:
        size = 11;
        break;
    case TextStyle::footnote:
        size = 10;
        break;
    case TextStyle::caption:
        size = 10;
        break;
    }
    font.setPixelSize(size);
    // The headline style is bold unless asked otherwise.
    if (style == TextStyle::headline && weight == QFont::Normal) weight = QFont::Bold;
    font.setWeight(weight);
    return font;
}

} // namespace quillet
