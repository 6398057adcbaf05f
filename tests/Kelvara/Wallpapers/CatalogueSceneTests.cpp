// The catalogue's snow paintings: each is fixed once shipped, so its pixels are pinned by a checksum
// at two small sizes (wide and 4:3); a refactor of the scenes or their helpers must leave them alone.

#include "Kelvara/Wallpapers/CatalogueScenes.hpp"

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
        { "w1-rooftop", "8da195ef3914ef43349d0b7c", "55292fd76b8094a51ff1674f" },
        { "w1-rooftop-december", "c1f5401c951476b326462e50", "df32fbaed3be069c980d18a1" },
        { "w3-village", "29e92631050002cf27a2ead1", "a27bbaa8abcef32dd9e7ebda" },
        { "w4-cabin", "916b2153ff8fc06920e65cb9", "02b6eda6c00e946b3623c739" },
        { "w5-forest", "66880813314c88bf6af72e45", "256111b558cecae3d63d8bfa" },
    };
    for (const Pinned& p : pinned) {
        const QString id = QString::fromLatin1(p.id);
        EXPECT_EQ(pixelHash(renderCataloguePainting(id, 192, 108)), std::string(p.wide)) << p.id << " wide";
        EXPECT_EQ(pixelHash(renderCataloguePainting(id, 144, 108)), std::string(p.square)) << p.id << " 4:3";
    }
}

} // namespace
