#pragma once
// Fitting the card's words: a text is wrapped at word boundaries and shrunk step by step, down to its
// smallest scale, until it keeps within its line limit and its height; what still does not fit is cut
// after the last allowed line with an ellipsis. Lines are stacked into a box.

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

namespace kelvara::app {

struct TextStyle {
    QString family;
    QFont::Weight weight = QFont::Normal;
    double size = 0; // pixels at scale 1
    int maxLines = 1;
    double minScale = 1;
};

struct FittedText {
    QFont font;
    double scale = 1;
    QStringList lines;
    double lineHeight = 0;
    double width = 0; // the widest line
    bool cut = false; // lines were dropped or shortened

    double height() const { return lineHeight * lines.size(); }
    bool empty() const { return lines.isEmpty(); }
};

// The font of a style at a scale.
QFont styleFont(const TextStyle& style, double scale);

// Greedy word wrap at the width; a word wider than the width is broken between characters.
QStringList wrapText(const QString& text, const QFont& font, double width);

// The largest scale in [minScale, 1] at which the text fits the width in at most maxLines lines and
// in maxHeight; at the smallest scale the text is cut to what fits (nothing when not even one line does).
FittedText fitText(const QString& text, const TextStyle& style, double width,
    double maxHeight = std::numeric_limits<double>::infinity());

enum class LineAlign { leading, center, trailing };

struct StackItem {
    QString text;
    TextStyle style;
    LineAlign align = LineAlign::center;
    bool flexible = false; // takes the height the others leave (the message)
    bool fullWidth = false; // widens the stack to the whole box (the sign-off of a leading stack)
};

struct PlacedText {
    FittedText fit;
    QRectF frame; // the item's frame: the stack's width, the lines' height
    LineAlign align = LineAlign::center;

    // Where line i starts on its baseline.
    QPointF baseline(int line) const;
};

enum class StackPlace { center, bottom };

struct TextStack {
    std::vector<PlacedText> items; // those that kept at least one line
    QRectF bounds;
};

// Stacks the items with the spacing between them in the box, placed centred or at its bottom centre.
// A box without height holds nothing.
TextStack layoutStack(
    const std::vector<StackItem>& items, const QRectF& box, double spacing, StackPlace place);

} // namespace kelvara::app
