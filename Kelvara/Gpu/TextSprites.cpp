/*
 * Paints captions with Qt, turns them into textures and keeps those by style, size and text. On a
 * cache miss, sprite has render register the fonts, measure the text and paint it, then hands the
 * image to the texture maker given at construction. Painting is at three pixels to a point, and
 * sprite divides by that again to report sizes in points. The captions at the end are built on
 * first use, and textsFor picks their wording by language.
 */
#include "Kelvara/Gpu/TextSprites.hpp"

#include "Kelvara/Gpu/GpuContext.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kelvara::app {
namespace {

constexpr double pixelsPerPoint = 3;
constexpr int margin = 18;
// A new QImage holds undefined bytes, hence the fill. The byte order is fixed as R, G, B, A, which
// blurred relies on to find alpha at offset 3.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Fonts should be registered first, since Qt substitutes another family for a name it does not
// know. Size 30 gives 90 pixels; the floor of 1 keeps tiny sizes valid for setPixelSize.
QFont captionFont(TextSprites::Style style, double size)
{
    QFont font(QStringLiteral("Kalam"));
    font.setWeight(style == TextSprites::Style::gold ? QFont::Bold : QFont::Normal);
    // Sized in pixels, so the layout does not depend on any screen's resolution.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelsPerPoint * size))));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A soft shadow: the alpha of the picture, blurred by three box passes each way.
QImage blurred(const QImage& source, int radius)
{
    const int w = source.width();
    const int h = source.height();
    std::vector<float> alpha(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        const uchar* row = source.constScanLine(y);
        for (int x = 0; x < w; ++x)
            alpha[static_cast<std::size_t>(y * w + x)] = row[x * 4 + 3];
    }
    std::vector<float> scratch(alpha.size());
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w;
        const int length = horizontal ? w : h;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](int i) -> std::size_t {
                return static_cast<std::size_t>(horizontal ? line * w + i : i * w + line);
            };
            float sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? alpha[at(i)] : 0;
            // The sum slides: each step drops the pixel leaving the window and adds the one
            // entering, so the cost does not grow with the radius. Radius 4 covers 9 pixels.
            // Pixels beyond the edge count as 0 while the divisor stays 9, so alpha fades there.
            for (int i = 0; i < length; ++i) {
                scratch[at(i)] = sum / float(2 * radius + 1);
                const int out = i - radius;
                const int in = i + radius + 1;
                if (out >= 0)
                    sum -= alpha[at(out)];
                if (in < length)
                    sum += alpha[at(in)];
            }
        }
        // The result becomes the next pass's input; writing in place would spoil values the sum
        // has still to subtract.
        alpha.swap(scratch);
    };
    // Three passes of radius 4 spread alpha up to 12 pixels and come close to a Gaussian.
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    // Only alpha is written, so the colour stays 0, which is black at any premultiplied alpha.
    QImage out = canvas(w, h);
    for (int y = 0; y < h; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x * 4 + 3] = static_cast<uchar>(std::lround(alpha[static_cast<std::size_t>(y * w + x)]));
    }
    return out;
}

QString resourceFolder()
{
    const QByteArray overridden = qgetenv("KELVARA_RESOURCES");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden) + QStringLiteral("/fonts");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kelvara/fonts");
}

} // namespace

TextSprites::TextSprites(TextureMaker maker, QString fontFolder)
    : maker_(std::move(maker))
    , fontFolder_(std::move(fontFolder))
{
}

TextSprites& TextSprites::shared()
{
    // The context is looked up only when a texture is made, but resourceFolder runs here and may
    // need the application object, so that must exist before the first call.
    static TextSprites instance(
        [](const QImage& image) { return GpuContext::shared().makeTexture(image); }, resourceFolder());
    return instance;
}

bool TextSprites::registerFonts()
{
    // Failure is remembered too, so the files are looked for once per object.
    if (fontsRegistered_)
        return *fontsRegistered_;
    int found = 0;
    for (const char* name : { "Kalam-Bold", "Kalam-Regular" }) {
        for (const char* extension : { ".ttf", ".woff" }) {
            const QString path
                = QDir(fontFolder_).filePath(QString::fromLatin1(name) + QString::fromLatin1(extension));
            if (QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) {
                ++found;
                // One file per face is enough; counting a second would let two files of one weight
                // pass for both.
                break;
            }
        }
    }
    fontsRegistered_ = found == 2;
    return *fontsRegistered_;
}

QImage TextSprites::render(const QString& text, Style style, double size)
{
    // The answer is not used: without the fonts the text is still drawn, in whatever family Qt
    // picks.
    registerFonts();
    const QFont font = captionFont(style, size);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    const int w = static_cast<int>(std::ceil(width + 2 * margin));
    const int h = static_cast<int>(std::ceil(metrics.ascent() + metrics.descent() + 2 * margin));
    if (w <= 0 || h <= 0)
        return {};
    QImage image = canvas(w, h);
    QPainterPath path;
    path.addText(QPointF(margin, h - margin - metrics.descent()), font, text);
    const double fontPixels = pixelsPerPoint * size;
    if (style == Style::gold) {
        // The outline's shadow: black at 0.45, 6 pixels down, blurred by 12.
        const QPen outline(QColor::fromRgbF(0.33f, 0.16f, 0.04f, 0.95f), 0.09 * fontPixels, Qt::SolidLine,
            Qt::RoundCap, Qt::RoundJoin);
        // The inner scope ends the painter before blurred reads the shape.
        QImage shape = canvas(w, h);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.strokePath(
                path, QPen(Qt::black, outline.widthF(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(0.45);
        painter.drawImage(QPointF(0, 6), blurred(shape, 4));
        painter.setOpacity(1);
        // Half the pen's width falls inside the letters, where the fill then covers it: at size 30
        // the pen is 8.1 pixels wide and about 4 show.
        painter.strokePath(path, outline);
        painter.fillPath(path, QColor::fromRgbF(0.99f, 0.82f, 0.36f, 1));
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, QColor::fromRgbF(0.3f, 0.18f, 0.1f, 1));
    return image;
}

std::optional<TextSprites::Sprite> TextSprites::sprite(const QString& text, Style style, double size)
{
    auto& bySize = cache_[style][size];
    if (const auto found = bySize.find(text); found != bySize.end())
        return found->second;
    const QImage image = render(text, style, size);
    // Failures are not cached, so the next call tries again.
    if (image.isNull())
        return std::nullopt;
    const GpuTextureId texture = maker_(image);
    if (texture == 0)
        return std::nullopt;
    // A picture 236 pixels wide is about 78.7 points.
    const Sprite made { texture, image.width() / pixelsPerPoint, image.height() / pixelsPerPoint };
    bySize.emplace(text, made);
    return made;
}

namespace visit_captions {
namespace {

using Style = TextSprites::Style;

Caption english(std::vector<std::string> texts, Style style, double size)
{
    return { { { "en", std::move(texts) } }, style, size };
}

} // namespace

const Caption& cheers()
{
    // Static, so the returned reference stays valid after the call.
    static const Caption caption = english(
        { "Bullseye!", "Ding ding!", "What a shot!", "Jingle hit!", "Santa heard that!" }, Style::gold, 30);
    return caption;
}
const Caption& firstTry()
{
    static const Caption caption = english({ "First try!" }, Style::gold, 30);
    return caption;
}
const Caption& soClose()
{
    static const Caption caption = english({ "So close!" }, Style::gold, 20);
    return caption;
}
const Caption& ringTheBells()
{
    static const Caption caption = english({ "Ring the bells!" }, Style::gold, 20);
    return caption;
}
const Caption& openMe()
{
    static const Caption caption = english({ "Open me" }, Style::ink, 12);
    return caption;
}
const Caption& openMeFirst()
{
    static const Caption caption = english({ "Open me first" }, Style::ink, 12);
    return caption;
}
const Caption& finishYourWish()
{
    static const Caption caption = english({ "Finish your wish" }, Style::ink, 11);
    return caption;
}
const Caption& wishIsWithSanta()
{
    static const Caption caption = english({ "Your wish is with Santa" }, Style::gold, 14);
    return caption;
}

const std::vector<std::string>& textsFor(const Caption& caption, const std::string& language)
{
    // Keys must match exactly: en-GB does not find en here and takes the fallback.
    if (const auto found = caption.texts.find(language); found != caption.texts.end())
        return found->second;
    // Throws std::out_of_range when a caption has no en list; those built by english have one.
    return caption.texts.at("en");
}

} // namespace visit_captions
} // namespace kelvara::app
