/*
 * Turns key sequences into rows of painted key caps and fits plain text into limited space. A
 * sequence first becomes display text, which is cut at its plus signs, and one geometry helper
 * then sizes a cap for each part. Painting and measuring share that helper, but the size hint has
 * its own formula for the row height and repeats the gap between caps, so those must change
 * together. Multi-line text is laid out completely before anything is painted, because whether a
 * line needs an ellipsis depends on what follows it.
 */
#include "noon/paint/TextDrawing.h"

#include "noon/theme/Theme.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <QPainter>
#include <QRect>
#include <QTextLayout>

#include <cmath>
#include <vector>

namespace quorin::noon {

namespace {

const QChar kEllipsis(0x2026);

// One key cap: the text rectangle (at the origin), the padded inner and the edged outer rectangle.
struct KeyCap {
    QRect text;
    QRect inner;
    QRect outer;
};

// The cap grows outwards from the text rectangle, so the left and top of the inner and outer
// rectangles are negative. With a spacing of 8, a text 20 wide and 16 high gives an inner
// rectangle of 28 by 20 and an outer one of 30 by 24.
KeyCap keyCap(const QFontMetrics& metrics, const QString& key, int spacing) {
    const int height = metrics.height();
    // The lower limit keeps a key with a narrow letter, such as I, from becoming a sliver.
    const int width = std::max(metrics.horizontalAdvance(key), metrics.capHeight() + 2);
    KeyCap cap;
    cap.text = QRect(0, 0, width, height);
    cap.inner = cap.text.adjusted(-(spacing / 2), -(spacing / 4), spacing / 2, spacing / 4);
    // The edge is 1 pixel wide at the left, top and right but 3 at the bottom, which makes the cap
    // look raised.
    cap.outer = cap.inner.adjusted(-1, -1, 1, 3);
    return cap;
}

QStringList keysOf(const QString& text) { return text.split(QLatin1Char('+'), Qt::SkipEmptyParts); }

QString withoutTrailingSpace(QString text) {
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    text.truncate(end);
    return text;
}

} // namespace

QString getShortcutText(const QKeySequence& sequence) {
    QString text = sequence.toString(QKeySequence::NativeText);
    // The names come from the translation context that Qt itself uses for native key names, so the
    // arrows also replace them in a translated application.
    text.replace(QCoreApplication::translate("QShortcut", "Left"), QString(QChar(0x2190)));
    text.replace(QCoreApplication::translate("QShortcut", "Right"), QString(QChar(0x2192)));
    text.replace(QCoreApplication::translate("QShortcut", "Up"), QString(QChar(0x2191)));
    text.replace(QCoreApplication::translate("QShortcut", "Down"), QString(QChar(0x2193)));
    return text;
}

void drawShortcut(QPainter* painter, const QKeySequence& sequence, const QRect& rect, const Theme& theme, bool enabled,
                  Qt::Alignment alignment) {
    const QString text = getShortcutText(sequence);
    if (text.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics metrics(theme.fontRegular);
    const QColor& outerColor = enabled ? theme.neutralAlternativeColor : theme.neutralAlternativeColorDisabled;
    const QColor& innerColor = enabled ? theme.backgroundColorMain2 : theme.backgroundColorMain3;
    const QColor& textColor = enabled ? theme.neutralColor : theme.neutralColorDisabled;
    int offset = 0;
    for (const QString& key : keysOf(text)) {
        const KeyCap cap = keyCap(metrics, key, theme.spacing);
        // The outer rectangle's top-left corner goes to the running position.
        QPoint shift(rect.left() + offset - cap.outer.left(), rect.top() - cap.outer.top());
        if (alignment.testFlag(Qt::AlignHCenter)) shift.rx() += (rect.width() - cap.outer.width()) / 2;
        if (alignment.testFlag(Qt::AlignVCenter)) shift.ry() += (rect.height() - cap.outer.height()) / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(outerColor));
        // The order matters: the inner rectangle covers the middle of the outer one, which stays
        // visible only as an edge, and the text goes on top.
        painter->drawRoundedRect(cap.outer.translated(shift), 4.0, 4.0);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(innerColor));
        painter->drawRoundedRect(cap.inner.translated(shift), 3.0, 3.0);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(textColor);
        painter->drawText(cap.text.translated(shift),
                          Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, key);
        offset += cap.outer.width() + theme.spacing / 2;
    }
}

QSize shortcutSizeHint(const QKeySequence& sequence, const Theme& theme) {
    const QString text = getShortcutText(sequence);
    if (text.isEmpty()) return {0, 0};
    const QFontMetrics metrics(theme.fontRegular);
    // Must equal the outer height that keyCap gives: edges of 1 and 3, the text height and the
    // padding above and below. At a text height of 16 and a spacing of 8 that is 4 + 16 + 4 = 24.
    const int height = 1 + 3 + metrics.height() + 2 * (theme.spacing / 4);
    const QStringList keys = keysOf(text);
    int width = 0;
    for (const QString& key : keys) width += keyCap(metrics, key, theme.spacing).outer.width();
    // There is one gap fewer than there are caps: at a spacing of 8, caps 30 and 40 wide take 30 +
    // 40 + 4 = 74.
    if (!keys.isEmpty()) width += (keys.size() - 1) * (theme.spacing / 2);
    return {width, height};
}

void drawElidedMultilineText(QPainter* painter, const QRect& rect, const QString& text, QPaintDevice* device) {
    const QFontMetrics metrics = painter->fontMetrics();
    const int leading = metrics.leading();
    const int width = rect.width();
    const int height = rect.height();

    QTextLayout layout(text, painter->font(), device);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0.0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width decides where this line breaks, so it has to be set before the line's height
        // is read and before the next line is created.
        line.setLineWidth(width);
        y += leading;
        line.setPosition(QPointF(0.0, y));
        y += line.height();
    }
    layout.endLayout();

    int last = -1;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.position().y() + line.height() <= height) last = i;
    }
    if (last < 0) return;

    const QString ellipsis(kEllipsis);
    for (int i = 0; i <= last; ++i) {
        const QTextLine line = layout.lineAt(i);
        const QRect lineRect(rect.topLeft() + line.position().toPoint(),
                             QSize(width, static_cast<int>(line.height())));
        // True unless this is the last line that fits and more text follows it. Such a line is
        // still shortened below if it fills the width, as one holding a word too long to wrap
        // does.
        const bool wholeText = i < last || last == layout.lineCount() - 1;
        if (wholeText && line.naturalTextWidth() < width) {
            // A laid-out line draws itself at its own position from the given origin.
            line.draw(painter, rect.topLeft());
            continue;
        }
        QString lineText = withoutTrailingSpace(text.mid(line.textStart(), line.textLength()));
        // Room for the ellipsis is set aside first, since the text may come back uncut and get one
        // appended: in a width of 100 with an ellipsis 10 wide, the text may take 90.
        lineText = metrics.elidedText(lineText, Qt::ElideRight, width - metrics.horizontalAdvance(ellipsis),
                                      Qt::TextSingleLine);
        lineText = withoutTrailingSpace(lineText);
        if (!lineText.endsWith(kEllipsis)) lineText.append(kEllipsis);
        painter->drawText(lineRect, Qt::AlignLeft | Qt::TextSingleLine, lineText);
    }
}

int textWidth(const QFontMetrics& metrics, const QString& text) {
    if (text.isEmpty()) return 0;
    // The bounding rectangle of the laid-out line covers its fractional width.
    return metrics.boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::TextSingleLine, text).width();
}

std::pair<QString, QString> splitMenuItemText(const QString& text) {
    // Empty parts are kept so that the positions hold: a text that starts with a tab yields an
    // empty label, and its shortcut does not move into the label's place.
    const QStringList parts = text.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
    return {parts.value(0), parts.size() > 1 ? parts.at(1) : QString()};
}

} // namespace quorin::noon
