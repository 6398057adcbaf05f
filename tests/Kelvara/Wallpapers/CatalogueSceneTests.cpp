// The catalogue's paintings: each is fixed once shipped, so its pixels are pinned by a checksum
// at two small sizes (wide and 4:3); a refactor of the scenes or their shared helpers must leave them
// alone, and a deliberate change to a painting updates its line here.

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
        { "w2-market", "3ea96b9bb1705444aa5d56ee", "0f9e7b41ff2087c1c1d75ac8" },
        { "w7-dusk-cabin", "e078ea5804d4dfe08a9f45df", "505a27d4a46d4ab343170182" },
        { "w8-glow-snowman", "2384f564b359b7efc61a85d4", "e30d99ef0f3fa605b9fef979" },
        { "w9-sledding", "3784ffc67248984b2a5e2aa3", "218b2c6bc54342deb356ff54" },
        { "w10-snow-angels", "0693f5f977647e31024189da", "d67058c2633a9a2fed4c3ab4" },
        { "w11-snowfield", "4d6273485d09b33d0af8e505", "2bc38e84a06c284b1f476110" },
        { "l1-countryside", "6593dc44dabe71c9e00c4933", "8c3d4f674ce86087a7e30a83" },
        { "l2-village", "a1a7bcc184783b48ffd514b2", "e5626c5a7d038f4f5f08ab6b" },
        { "l3-tram", "ae3a0f18997a9b913d575f1e", "4c730b8eecbaa15e70896c28" },
        { "f1-oldtown", "d13a2526cb784dc020002321", "4fb0dfe6ce2a1641d78257eb" },
        { "f2-city", "065bf4cacc4feda482096141", "df9af6a059474a2bd1be8b01" },
        { "f3-riverside", "6810e39ebeee98c21dfeaa12", "abadb74d1bd05f5ce0a16953" },
        { "s1-stroll", "932f86369ed218ec439bc966", "e2ee03bc3ef3fc5b0bf494fc" },
        { "s2-temple", "531d9b65c053e3e38305c71e", "3bb7e7321026c4a94fab2fc3" },
        { "s3-fuji", "82c309b31482699e2c8de396", "ee0860dfd8d1ff3e02864830" },
        { "r1-shop", "4722c2fe10cc6941369851d8", "815a1337d1c2a02c61f9525b" },
        { "r2-avenue", "ed0766cdf31f2e09c5f55bf3", "77e9ca27b2c64051aaa8e251" },
        { "r3-busstop", "d532fba005ddb7fbcfad501d", "35f25617c3f4ea8a304d33d5" },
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
