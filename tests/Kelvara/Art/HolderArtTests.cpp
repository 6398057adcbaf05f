// The art holders over the pictures the build made: every name a holder asks for is there, so the
// feature it draws is offered.
#include "Kelvara/Drawers/TreeArt.hpp"

#include <QImage>
#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

TEST(HolderArt, TheTreeSetLoadsFromTheBuiltPictures)
{
    ArtLoader loader(QStringLiteral(KELVARA_ART_FOLDER),
        [made = GpuTextureId { 0 }](const QImage&) mutable { return ++made; });
    const std::optional<TreeArt> art = makeArt<TreeArt>(loader);
    ASSERT_TRUE(art) << loader.failures().join(QStringLiteral(", ")).toStdString();
    // The large tree is drawn up to 520 pt tall at 2 px per point.
    EXPECT_EQ(art->trees[3].height, 1040);
    EXPECT_EQ(art->glow.width, TreeArt::glowSize);
}

} // namespace
} // namespace kelvara::app
