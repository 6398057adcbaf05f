/*
 * Breaks text into lines, picks a font scale at which they fit and places several such texts in a
 * box, all by measuring with QFontMetricsF; nothing is painted here. Control runs from layoutStack
 * through fitText, which tries scales with styleFont and wrapText and cuts what is left over. The
 * functions share no state and hand results on as values. A text that gets no line comes back
 * empty, and the stack leaves it out.
 */
#include "Kelvara/Cards/TextFitter.hpp"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

constexpr double tolerance = 0.5; // points of rounding a line may exceed its width by

struct Trial {
    QStringList lines;
    QFont font;
    double lineHeight = 0;
};

Trial tryScale(const QString& text, const TextStyle& style, double scale, double width)
{
    Trial trial;
    trial.font = styleFont(style, scale);
    trial.lineHeight = QFontMetricsF(trial.font).lineSpacing();
    trial.lines = wrapText(text, trial.font, width);
    return trial;
}

// Three lines of 20 need 60, so a height of 59.6 still passes with the tolerance, while 59.4 does
// not.
bool fits(const Trial& trial, const TextStyle& style, double maxHeight)
{
    return trial.lines.size() <= style.maxLines
        && trial.lines.size() * trial.lineHeight <= maxHeight + tolerance;
}

double widest(const QStringList& lines, const QFont& font)
{
    const QFontMetricsF metrics(font);
    double w = 0;
    for (const QString& line : lines)
        w = std::max(w, metrics.horizontalAdvance(line));
    return w;
}

} // namespace

QFont styleFont(const TextStyle& style, double scale)
{
    QFont font(style.family);
    font.setWeight(style.weight);
    // Pixel sizes are whole: size 17 at scale 0.75 gives 12.75 and becomes 13. The floor of 1
    // keeps a tiny scale from asking for size 0, which Qt rejects.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.size * scale))));
    return font;
}

QStringList wrapText(const QString& text, const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    QStringList lines;
    QString line;
    const auto fitsWidth
        = [&](const QString& candidate) { return metrics.horizontalAdvance(candidate) <= width + tolerance; };
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fitsWidth(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines.append(line);
        line.clear();
        // A word too long for a line of its own is broken between characters.
        for (const QChar c : word) {
            // This loop also starts a new line with a word that merely did not fit behind the
            // previous ones. An empty line takes its first character whatever its width, so a very
            // narrow width never produces empty lines.
            if (!line.isEmpty() && !fitsWidth(line + c)) {
                lines.append(line);
                line.clear();
            }
            line += c;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

FittedText fitText(const QString& text, const TextStyle& style, double width, double maxHeight)
{
    FittedText out;
    const double minScale = std::clamp(style.minScale, 0.05, 1.0);
    // The negated comparisons turn away NaN as well as zero and negative sizes.
    if (text.trimmed().isEmpty() || !(width > 0) || !(maxHeight > 0) || style.maxLines < 1) {
        out.font = styleFont(style, 1);
        return out;
    }
    Trial best = tryScale(text, style, 1, width);
    double scale = 1;
    if (!fits(best, style, maxHeight)) {
        // The largest fitting scale, searched between the smallest (which may not fit) and 1.
        double low = minScale;
        double high = 1;
        Trial atLow = tryScale(text, style, low, width);
        if (fits(atLow, style, maxHeight)) {
            // low stays a scale that fits, with its trial in atLow, and high one that does not.
            // Ten halvings narrow a range of 0.5 to about 0.0005; at size 40 a whole pixel is a
            // step of 0.025.
            for (int step = 0; step < 10; ++step) {
                const double middle = (low + high) / 2;
                Trial trial = tryScale(text, style, middle, width);
                if (fits(trial, style, maxHeight)) {
                    low = middle;
                    atLow = std::move(trial);
                } else {
                    high = middle;
                }
            }
        }
        best = std::move(atLow);
        scale = low;
    }
    out.font = best.font;
    out.scale = scale;
    out.lineHeight = best.lineHeight;
    int allowed = style.maxLines;
    if (std::isfinite(maxHeight)) {
        // Height 50 with lines of 20 gives 50.5 / 20, so two rows. The tolerance matches the one
        // in fits, or a text accepted there could lose a line here.
        const double rows = std::floor((maxHeight + tolerance) / std::max(best.lineHeight, 1.0));
        allowed = static_cast<int>(std::min<double>(allowed, rows));
    }
    if (best.lines.size() > allowed) {
        out.cut = true;
        if (allowed <= 0) {
            out.lineHeight = best.lineHeight;
            return out;
        }
        QStringList kept = best.lines.mid(0, allowed);
        const QString rest = best.lines.mid(allowed - 1).join(QLatin1Char(' '));
        kept.last() = QFontMetricsF(best.font).elidedText(rest + QStringLiteral("…"), Qt::ElideRight, width);
        best.lines = kept;
    }
    out.lines = best.lines;
    out.width = widest(out.lines, out.font);
    return out;
}

QPointF PlacedText::baseline(int line) const
{
    const QFontMetricsF metrics(fit.font);
    const QString& text = fit.lines.at(line);
    const double w = metrics.horizontalAdvance(text);
    double x = frame.left();
    if (align == LineAlign::center)
        x = frame.center().x() - w / 2;
    else if (align == LineAlign::trailing)
        x = frame.right() - w;
    // Lines are centred in their line height, as the font's leading is split above and below.
    const double leading = fit.lineHeight - (metrics.ascent() + metrics.descent());
    return QPointF(x, frame.top() + line * fit.lineHeight + leading / 2 + metrics.ascent());
}

TextStack layoutStack(
    const std::vector<StackItem>& items, const QRectF& box, double spacing, StackPlace place)
{
    TextStack stack;
    if (!(box.height() > 0) || !(box.width() > 0))
        return stack;
    // The fixed items first; the flexible one gets the height that is left.
    std::vector<FittedText> fitted(items.size());
    double fixedHeight = 0;
    int shown = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].flexible || items[i].text.isEmpty())
            continue;
        // No height is passed, so fixed items shrink only for their line limit and may outgrow the
        // box together.
        fitted[i] = fitText(items[i].text, items[i].style, box.width());
        if (!fitted[i].empty()) {
            fixedHeight += fitted[i].height();
            ++shown;
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].flexible)
            continue;
        // Each shown fixed item adds one gap once the flexible one joins: box 200, two items of 30
        // and spacing 10 leave 200 - 60 - 20 = 120. At zero or less fitText returns no lines.
        const double left = box.height() - fixedHeight - spacing * shown;
        fitted[i] = fitText(items[i].text, items[i].style, box.width(), left);
    }
    double stackWidth = 0;
    double stackHeight = 0;
    int count = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (fitted[i].empty())
            continue;
        stackWidth = std::max(stackWidth, items[i].fullWidth ? box.width() : fitted[i].width);
        stackHeight += fitted[i].height();
        ++count;
    }
    if (count == 0)
        return stack;
    stackHeight += spacing * (count - 1);
    const double x = box.center().x() - stackWidth / 2;
    double y = place == StackPlace::bottom ? box.bottom() - stackHeight : box.center().y() - stackHeight / 2;
    stack.bounds = QRectF(x, y, stackWidth, stackHeight);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (fitted[i].empty())
            continue;
        PlacedText placed;
        placed.frame = QRectF(x, y, stackWidth, fitted[i].height());
        placed.align = items[i].align;
        placed.fit = std::move(fitted[i]);
        // Advances by the frame's height, because fitted[i] has just been moved from.
        y += placed.frame.height() + spacing;
        stack.items.push_back(std::move(placed));
    }
    return stack;
}

} // namespace kelvara::app
