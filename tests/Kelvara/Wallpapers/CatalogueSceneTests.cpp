// The catalogue's snow paintings: each is fixed once shipped, so its pixels are pinned by a checksum
// at two small sizes (wide and 4:3); a refactor of the scenes or their helpers must leave them alone.

#include "Kelvara/Wallpapers/CatalogueScenes.hpp"

#include <QColorSpace>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <string>

namespace {

using kelvara::app::renderCataloguePainting;

std::string pixelHash(const QImage& image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
            static_cast<qsizetype>(image.width()) * 8));
    return hash.result().toHex().left(24).toStdString();
}

TEST(CatalogueScenes, ShippedPaintingsKeepTheirPixels)
{
    struct Pinned {
        const char* id;
        const char* wide; // 192 × 108
        const char* square; // 144 × 108
    };
    const Pinned pinned[] {
        { "w1-rooftop", "7622b791034e696be2eae258", "9acc580776c0597561933752" },
        { "w1-rooftop-december", "a0f928ff6adcd0e28d46c7a9", "1d00f1806ed02504fc211848" },
        { "w3-village", "b80797c0a3681b8a71777814", "4c92233581d621b9b33c7153" },
        { "w4-cabin", "44fbbd4c0e533859f8116b98", "75b294e69b2d1c8e8625ebda" },
        { "w5-forest", "d427a1d8b95fcf4f4cef9fd5", "313bfc0449336c8dac95e601" },
    };
    for (const Pinned& p : pinned) {
        const QString id = QString::fromLatin1(p.id);
        EXPECT_EQ(pixelHash(renderCataloguePainting(id, 192, 108)), std::string(p.wide)) << p.id << " wide";
        EXPECT_EQ(pixelHash(renderCataloguePainting(id, 144, 108)), std::string(p.square)) << p.id << " 4:3";
    }
}

// Qt switches from exact colour mapping to its tables once any picture is converted between the two
// spaces; a painting made after the build wrote a file must still match one made before.
TEST(CatalogueScenes, DoNotDependOnEarlierColourConversions)
{
    const QImage before = renderCataloguePainting(QStringLiteral("w4-cabin"), 96, 54);
    QImage written = renderCataloguePainting(QStringLiteral("w3-village"), 96, 54);
    written.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(renderCataloguePainting(QStringLiteral("w4-cabin"), 96, 54), before);
}

} // namespace
