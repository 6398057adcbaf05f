// The fox's rig and poses as the build installs them: the Engine reads the rig, every part and
// pose picture is there at the size the rig gives, and no movement throws a part off the fox's room.
#include "Engine/Fox/CharacterRig.hpp"
#include "Engine/Fox/FoxGait.hpp"
#include "Engine/Fox/FoxPose.hpp"
#include "Engine/Fox/RigDefinition.hpp"
#include "tests/Kelvara/Art/ArtPictureFiles.hpp"

#include <QFile>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

namespace {

using kelvara::Affine;
using kelvara::CharacterRig;
using kelvara::RigDefinition;

using kelvara::art_tests::artFolder;
using kelvara::art_tests::builtPicture;
using kelvara::art_tests::opaque;

RigDefinition foxRig()
{
    QFile file(artFolder() + QStringLiteral("/fox-rig.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray json = file.readAll();
    kelvara::RigDecoding decoded
        = kelvara::RigDocument::decode(std::string_view(json.constData(), json.size()));
    EXPECT_EQ(decoded.error, "");
    return decoded.definition.value_or(RigDefinition {});
}

// The drawer draws the fox at 12/7 of its rig size.
constexpr double drawnScale = 12.0 / 7;

// The room the fox may use around its feet point, in drawn points (x towards its tail, y down):
// its trotting and sitting bodies with room for the tail, the bob and a leap.
struct Room {
    double left = -80, right = 80, top = -140, bottom = 12;
};

// The picture of `size` pixels mapped by `transform` (pixels to rig points) lies in the room.
void expectInRoom(const Affine& transform, const std::vector<double>& size, const std::string& what)
{
    const Room room;
    for (const auto& [x, y] : { std::pair { 0.0, 0.0 }, std::pair { size[0], 0.0 },
             std::pair { 0.0, size[1] }, std::pair { size[0], size[1] } }) {
        const kelvara::Vec2 p = transform.apply(x, y);
        EXPECT_GE(p.x * drawnScale, room.left) << what;
        EXPECT_LE(p.x * drawnScale, room.right) << what;
        EXPECT_GE(p.y * drawnScale, room.top) << what;
        EXPECT_LE(p.y * drawnScale, room.bottom) << what;
    }
}

TEST(FoxRig, DecodesAndBindsEveryChannelTheGaitDrivesButBob)
{
    const RigDefinition rig = foxRig();
    ASSERT_FALSE(rig.parts.empty());
    EXPECT_DOUBLE_EQ(rig.rigPixelsPerPoint, 3.5);
    std::set<kelvara::MotionChannel> bound;
    for (const RigDefinition::Part& part : rig.parts) {
        if (part.motion) {
            EXPECT_TRUE(bound.insert(*part.motion).second) << part.name << " shares its channel";
        }
    }
    EXPECT_EQ(bound.size(), 13u);
    EXPECT_EQ(bound.count(kelvara::MotionChannel::bob), 0u);
    EXPECT_TRUE(CharacterRig::build(rig).has_value());
}

TEST(FoxRig, EveryPartAndPosePictureHasTheSizeTheRigGives)
{
    const RigDefinition rig = foxRig();
    ASSERT_FALSE(rig.parts.empty());
    for (const RigDefinition::Part& part : rig.parts) {
        const QImage image = builtPicture(part.image);
        ASSERT_FALSE(image.isNull()) << part.image;
        EXPECT_EQ(image.size(), QSize(static_cast<int>(part.size[0]), static_cast<int>(part.size[1])))
            << part.image;
    }
    for (const RigDefinition::Pose& pose : rig.poses) {
        const QImage image = builtPicture(pose.image);
        ASSERT_FALSE(image.isNull()) << pose.image;
        EXPECT_EQ(image.size(), QSize(static_cast<int>(pose.size[0]), static_cast<int>(pose.size[1])))
            << pose.image;
        // The ground point is on the fox: the picture is opaque within a few pixels above it, but
        // for the leaps.
        const bool airborne = pose.name == "pounce" || pose.name == "run";
        bool footing = false;
        const int ax = static_cast<int>(pose.anchor[0]);
        const int ay = static_cast<int>(pose.anchor[1]);
        for (int y = std::max(0, ay - 12); y < std::min(image.height(), ay + 3); ++y)
            for (int x = std::max(0, ax - 40); x < std::min(image.width(), ax + 40); ++x)
                footing = footing || qAlpha(image.pixel(x, y)) >= opaque;
        EXPECT_TRUE(footing || airborne) << pose.name << " stands on nothing";
    }
}

TEST(FoxRig, HoldsEveryPoseTheFoxAsksFor)
{
    const RigDefinition rig = foxRig();
    using Name = kelvara::FoxArt::PoseName;
    for (const std::string_view name : { Name::sit, Name::sleep, Name::happy, Name::pounce, Name::startled,
             Name::run, Name::sniff, Name::crouch, Name::star, Name::pet }) {
        const auto pose = std::find_if(
            rig.poses.begin(), rig.poses.end(), [&](const RigDefinition::Pose& p) { return p.name == name; });
        ASSERT_NE(pose, rig.poses.end()) << name;
        EXPECT_EQ(pose->image, "fox-pose-" + std::string(name));
    }
}

TEST(FoxRig, NoPoseOrMovementTakesAPartOutOfTheFoxsRoom)
{
    const RigDefinition rig = foxRig();
    std::optional<CharacterRig> built = CharacterRig::build(rig);
    ASSERT_TRUE(built.has_value());
    for (const RigDefinition::Pose& pose : rig.poses)
        expectInRoom(pose.transform(rig.rigPixelsPerPoint), pose.size, pose.name);

    std::array<double, kelvara::MotionChannels::count> channels {};
    for (int step = 0; step < 16; ++step) {
        const double phase = step * std::numbers::pi / 8;
        kelvara::FoxGait::trot(channels, phase, 1);
        built->solve(channels);
        for (std::size_t i = 0; i < built->parts().size(); ++i)
            expectInRoom(built->transforms()[i], built->parts()[i].size,
                built->parts()[i].name + " trotting at " + std::to_string(phase));
        kelvara::FoxGait::shake(channels, step / 72.0, 1);
        built->solve(channels);
        for (std::size_t i = 0; i < built->parts().size(); ++i)
            expectInRoom(built->transforms()[i], built->parts()[i].size, built->parts()[i].name + " shaking");
    }
}

// The opaque box of a pose picture around its ground point, in drawn points.
struct Box {
    double front, back, top;
};

Box opaqueBox(const RigDefinition& rig, const RigDefinition::Pose& pose)
{
    const QImage image = builtPicture(pose.image);
    int left = image.width(), right = -1, top = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= opaque) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
            }
    const double k = pose.scale / rig.rigPixelsPerPoint * drawnScale;
    return { (left - pose.anchor[0]) * k, (right - pose.anchor[0]) * k, (top - pose.anchor[1]) * k };
}

TEST(FoxRig, SittingAndSleepingPicturesFillTheFoxsBodyBox)
{
    const RigDefinition rig = foxRig();
    // The body box of a sitting, petted and napping fox: front, back and top in points (the fox
    // faces left, so its front is to the left of its feet).
    const struct {
        const char* pose;
        Box box;
    } cases[] = { { "sit", { -24, 192.0 / 7, -744.0 / 7 } }, { "pet", { -24, 192.0 / 7, -744.0 / 7 } },
        { "sleep", { -204.0 / 7, 204.0 / 7, -324.0 / 7 } } };
    for (const auto& expected : cases) {
        const auto pose = std::find_if(rig.poses.begin(), rig.poses.end(),
            [&](const RigDefinition::Pose& p) { return p.name == expected.pose; });
        ASSERT_NE(pose, rig.poses.end()) << expected.pose;
        const Box drawn = opaqueBox(rig, *pose);
        const double width = expected.box.back - expected.box.front;
        const double height = -expected.box.top;
        EXPECT_NEAR(drawn.front, expected.box.front, 0.1 * width) << expected.pose;
        EXPECT_NEAR(drawn.back, expected.box.back, 0.1 * width) << expected.pose;
        EXPECT_NEAR(drawn.back - drawn.front, width, 0.1 * width) << expected.pose;
        EXPECT_NEAR(drawn.top, expected.box.top, 0.1 * height) << expected.pose;
    }
}

} // namespace
