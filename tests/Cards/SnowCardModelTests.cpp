/*
 * Checks the model behind a snow card dialog: its starting values, its text clean-up, and the
 * signals its setters give. Models are built directly or through one helper, changed through their
 * setters, and read back at once without running an event loop. A table of setters, signals and
 * sample values drives the same change check over plain properties. The share anchor has its own
 * test because it is a pointer to a widget that can die before the model does.
 */
#include "Kelvara/Cards/SnowCardModel.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace kelvara::app {
namespace {

// The defaults matter to the property table below: its value 0 for "from" is "Ana", and its value
// 0 for "introDone" is false, which holds only while reduceMotion is false.
SnowCardModel makeModel(const QString& from = QStringLiteral("Ana"), bool reduceMotion = false)
{
    return SnowCardModel(from, QStringLiteral("w3-village"), true, reduceMotion);
}

TEST(SnowCardModel, OpensWithTheGivenValuesAndTheDefaults)
{
    SnowCardModel model(QStringLiteral("Ana"), QStringLiteral("w3-village"), true, false);
    EXPECT_EQ(model.wallpaperID(), QStringLiteral("w3-village"));
    EXPECT_TRUE(model.footer());
    EXPECT_EQ(model.design(), SnowCardDesign::windowSnow);
    EXPECT_EQ(model.size(), SnowCardSize::square);
    EXPECT_EQ(model.kind(), SnowCardKind::picture);
    EXPECT_FALSE(model.exporting());
    EXPECT_EQ(model.progress(), 0);
    EXPECT_FALSE(model.status().has_value());
    EXPECT_FALSE(model.introDone());
    EXPECT_EQ(model.from(), QStringLiteral("Ana"));
    // The unwired actions do nothing.
    model.copy();
    model.close();
}

TEST(SnowCardModel, TheSendersNameIsCutTo24AndLineBreaksBecomeSpaces)
{
    // The 30 letters are more than the limit, so exactly the first 24 must remain.
    const SnowCardModel longName(QString(30, QLatin1Char('x')), QString(), false, false);
    EXPECT_EQ(longName.from(), QString(24, QLatin1Char('x')));
    // The pair "\r\n" counts as one break: the result has a single space between the names, not
    // two.
    const SnowCardModel twoLines(QStringLiteral("Ana\r\nMaria"), QString(), false, false);
    EXPECT_EQ(twoLines.from(), QStringLiteral("Ana Maria"));
}

TEST(SnowCardModel, ReducedMotionSkipsTheIntro)
{
    EXPECT_TRUE(SnowCardModel(QString(), QString(), false, true).introDone());
}

TEST(SnowCardModel, WordsFollowTheFieldsAtOnce)
{
    SnowCardModel model(QStringLiteral("Ana"), QString(), false, false);
    EXPECT_EQ(model.words().message, "Merry Christmas!");
    EXPECT_EQ(model.words().signOff, "With love, Ana");
    EXPECT_FALSE(model.words().greeting.has_value());
    // The spy starts after construction, so it counts only what the setters cause. Two setters
    // must give two signals, one each, not one merged signal.
    QSignalSpy words(&model, &SnowCardModel::wordsChanged);
    model.setTo(QStringLiteral("Bo"));
    model.setMessage(QStringLiteral("Snow!"));
    EXPECT_EQ(words.count(), 2);
    // The greeting is optional, and an empty optional never equals a string, so this also proves
    // that a greeting now exists.
    EXPECT_EQ(model.words().greeting, "Dear Bo,");
    EXPECT_EQ(model.words().toName, "Bo");
    EXPECT_EQ(model.words().message, "Snow!");
}

// Each setter, the signal it must give, and a second, different value.
struct Property {
    const char* name;
    // The value passed for 0 must match what makeModel() gives, or the first count in the loop
    // below fails although the setter is right.
    std::function<void(SnowCardModel&, int)> set; // 0: the value it has, 1: another one
    void (SnowCardModel::*signal)();
};

TEST(SnowCardModel, OnlyARealChangeIsTold)
{
    // A new property needs a row whose two values differ. For progress, 0 and 1 become 0.0 and
    // 0.5.
    const Property properties[] = {
        { "design",
            [](SnowCardModel& m, int v) {
                m.setDesign(v ? SnowCardDesign::kraft : SnowCardDesign::windowSnow);
            },
            &SnowCardModel::designChanged },
        { "size", [](SnowCardModel& m, int v) { m.setSize(v ? SnowCardSize::story : SnowCardSize::square); },
            &SnowCardModel::sizeChanged },
        { "kind",
            [](SnowCardModel& m, int v) { m.setKind(v ? SnowCardKind::moving : SnowCardKind::picture); },
            &SnowCardModel::kindChanged },
        { "exporting", [](SnowCardModel& m, int v) { m.setExporting(v != 0); },
            &SnowCardModel::exportingChanged },
        { "lightsFound", [](SnowCardModel& m, int v) { m.setLightsFound(v); },
            &SnowCardModel::lightsFoundChanged },
        { "progress", [](SnowCardModel& m, int v) { m.setProgress(v * 0.5); },
            &SnowCardModel::progressChanged },
        { "to", [](SnowCardModel& m, int v) { m.setTo(v ? QStringLiteral("Bo") : QString()); },
            &SnowCardModel::toChanged },
        { "emailTo", [](SnowCardModel& m, int v) { m.setEmailTo(v ? QStringLiteral("a@b.de") : QString()); },
            &SnowCardModel::emailToChanged },
        { "message", [](SnowCardModel& m, int v) { m.setMessage(v ? QStringLiteral("Hi") : QString()); },
            &SnowCardModel::messageChanged },
        { "from",
            [](SnowCardModel& m, int v) { m.setFrom(v ? QStringLiteral("Cy") : QStringLiteral("Ana")); },
            &SnowCardModel::fromChanged },
        { "introDone", [](SnowCardModel& m, int v) { m.setIntroDone(v != 0); },
            &SnowCardModel::introDoneChanged },
        { "status",
            [](SnowCardModel& m, int v) {
                m.setStatus(v ? std::optional<QString>(QStringLiteral("Saved.")) : std::nullopt);
            },
            &SnowCardModel::statusChanged },
    };
    for (const Property& property : properties) {
        // Each row gets a fresh model, so a change made for one property cannot hide or cause a
        // signal in the next row.
        SnowCardModel model = makeModel();
        QSignalSpy spy(&model, property.signal);
        // The calls 0, 1, 1 must bring the count to 0, 1, 1: setting the starting value is silent,
        // the change is told once, and repeating it is silent again.
        property.set(model, 0);
        EXPECT_EQ(spy.count(), 0) << property.name << ": the value it already had";
        property.set(model, 1);
        EXPECT_EQ(spy.count(), 1) << property.name;
        property.set(model, 1);
        EXPECT_EQ(spy.count(), 1) << property.name << ": the same value again";
    }
}

TEST(SnowCardModel, TheShareAnchorIsHeldWeaklyAndComparedByIdentity)
{
    SnowCardModel model = makeModel();
    QSignalSpy spy(&model, &SnowCardModel::shareAnchorChanged);
    // The anchor has no parent, so the test owns it and deletes it itself.
    auto* anchor = new QWidget;
    model.setShareAnchor(anchor);
    model.setShareAnchor(anchor);
    // The second call passes the same pointer and must add no signal. The count is read before the
    // delete, so nothing is fixed here about a signal when the anchor dies.
    EXPECT_EQ(spy.count(), 1);
    // The model must notice the deletion by itself; a plain stored pointer would still hold the
    // old address and fail the next check.
    delete anchor;
    EXPECT_EQ(model.shareAnchor(), nullptr);
}

TEST(SnowCardKinds, RawValuesRoundTrip)
{
    // Going through allCases means that a kind added to that list is checked without touching this
    // test.
    for (SnowCardKind kind : SnowCardKinds::allCases)
        EXPECT_EQ(SnowCardKinds::fromString(SnowCardKinds::toString(kind)), kind);
    EXPECT_EQ(SnowCardKinds::toString(SnowCardKind::moving), std::string_view("moving"));
    // An unknown string must give an empty optional rather than fall back to some kind.
    EXPECT_FALSE(SnowCardKinds::fromString("video").has_value());
}

} // namespace
} // namespace kelvara::app
