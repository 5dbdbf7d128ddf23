#pragma once

#include <QColor>

class QImage;
class QLineEdit;
class QString;

namespace quorin::test {

// The columns of a picture that carry the ink of a drawn text: the pixels whose lightness stands
// well apart from the ground the text is drawn on.
struct InkSpan {
    int first = 0;
    int last = -1;
    [[nodiscard]] bool empty() const { return last < first; }
    [[nodiscard]] int width() const { return empty() ? 0 : last - first + 1; }
};
[[nodiscard]] InkSpan inkSpan(const QImage& picture, const QColor& ground);

// The ground of a text field's picture, read in the middle of its top row, above any text.
[[nodiscard]] QColor fieldGround(const QImage& picture);

// The ink of the text drawn whole in the field's font and text colour over the ground, on a
// picture as wide as the text needs: what a field that shows all of it draws.
[[nodiscard]] InkSpan wholeTextInk(const QLineEdit* field, const QString& text, const QColor& ground);

} // namespace quorin::test
