/*
 * Writes settings through a real QSettings file in a temporary folder and checks what comes back
 * from disk. A typical test fills the file inside a scope, syncs it, copies it to a new name and
 * opens the copy, so that the values compared come from parsing and not from memory. Other tests
 * write the file as raw text, with wrong types, out-of-range numbers or stray bytes, and expect
 * the store to settle on usable values.
 */
#include "tests/Kelvara/State/SettingsFixture.hpp"

#include "Engine/Rules/PaintedWallpaper.hpp"
#include "Platform/X11/QSettingsDefaults.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <limits>

namespace kelvara::app::testing {

namespace {

using K = SettingKey;

// A value of every setting that differs from its default.
DefaultsValue changedValue(K key)
{
    switch (SettingsKeys::kind(key)) {
    case SettingKind::flag:
        return !std::get<bool>(SettingsKeys::registeredDefault(key, false));
    case SettingKind::number: {
        const auto range = *SettingsKeys::range(key);
        return range.low + (range.high - range.low) / 3; // not a short decimal: checks exact round trips
    }
    case SettingKind::integer:
        // visitorMinutes does not keep just any integer (3 becomes 5 in the edited file test
        // below), so it gets 10, which survives unchanged.
        return key == K::visitorMinutes ? std::int64_t { 10 } : std::int64_t { 2027 };
    case SettingKind::snowOverWindows:
        return std::int64_t { 2 };
    case SettingKind::text:
        return std::string("Åsa, \"the\" @elf; #1");
    case SettingKind::textList:
        return std::vector<std::string> { "8C1E2F3A-0000-4000-8000-000000000001" };
    case SettingKind::effect:
        return std::string("aurora");
    case SettingKind::picture: {
        const auto weather = rawValue(*SettingsKeys::pictureWeather(key));
        // The last picture differs from the default only while the default is not last in its
        // weather's list.
        return PaintedWallpapers::forEffect(weather).back().id;
    }
    }
    return false;
}

class SettingsPersistence : public ::testing::Test {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // A copy of the file opened under a new name: QSettings parses it afresh, as a new run would.
    QString freshCopy(const QString& file, const char* name) const
    {
        // QSettings objects on one path share cached contents within a process, so reopening the
        // same path could pass without the file ever being parsed.
        const QString copy = path(name);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(QFile::copy(file, copy));
        return copy;
    }

    void writeFile(const QString& file, const QString& text) const
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }

    QTemporaryDir folder;
    platform::FakeMotionPreference motion;
};

} // namespace

TEST_F(SettingsPersistence, EverySettingSurvivesARestart)
{
    ASSERT_TRUE(folder.isValid());
    const QString first = path("Kelvara.conf");
    {
        platform::QSettingsDefaults defaults(first);
        Settings store(defaults, motion);
        for (K key : SettingsKeys::allKeys())
            store.setValue(key, changedValue(key));
        // The values must be on disk before freshCopy copies the file; otherwise the copy could
        // lack them.
        defaults.sync();
    }
    platform::QSettingsDefaults reopened(freshCopy(first, "Restarted.conf"));
    Settings store(reopened, motion);
    for (K key : SettingsKeys::allKeys())
        EXPECT_EQ(store.value(key), changedValue(key)) << SettingsKeys::name(key);
}

TEST_F(SettingsPersistence, EmptyAndSingleScreenListsStayLists)
{
    const QString file = path("Lists.conf");
    // In an INI file a one-item list looks just like a plain string, and an empty list has no
    // items to show it was a list. "A, B" holds the list separator, so it must come back as one
    // item and not two.
    for (const std::vector<std::string>& list : { std::vector<std::string> {},
             std::vector<std::string> { "A" }, std::vector<std::string> { "A, B", "C" } }) {
        {
            platform::QSettingsDefaults defaults(file);
            defaults.setObject("screensOff", list);
            defaults.sync();
        }
        platform::QSettingsDefaults reopened(freshCopy(file, "ListsCopy.conf"));
        EXPECT_EQ(reopened.storedObject("screensOff"), DefaultsValue(list));
        // QFile::copy refuses to overwrite, so the next pass needs the name free.
        QFile::remove(path("ListsCopy.conf"));
    }
}

TEST_F(SettingsPersistence, NonFiniteNumbersAreStoredAndReadExplicitly)
{
    const QString file = path("NonFinite.conf");
    {
        platform::QSettingsDefaults defaults(file);
        defaults.setObject("wind", std::numeric_limits<double>::quiet_NaN());
        defaults.setObject("amount", -std::numeric_limits<double>::infinity());
        defaults.setObject("speed", std::numeric_limits<double>::infinity());
        defaults.sync();
    }
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(stored.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("wind=nan"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("amount=-inf"))) << text.toStdString();

    platform::QSettingsDefaults reopened(freshCopy(file, "NonFiniteCopy.conf"));
    // NaN is unequal to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(reopened.doubleValue("wind")));
    EXPECT_EQ(reopened.doubleValue("speed"), std::numeric_limits<double>::infinity());
    Settings store(reopened, motion);
    // The defaults return the raw non-finite values, and Settings turns them into the low end of
    // each range. Even plus infinity in speed becomes the low 0.5, not the high end.
    EXPECT_DOUBLE_EQ(store.wind(), -1.0);
    EXPECT_DOUBLE_EQ(store.amount(), 0.1);
    EXPECT_DOUBLE_EQ(store.speed(), 0.5);
}

TEST_F(SettingsPersistence, AHandEditedFileReadsTolerantly)
{
    const QString file = path("Edited.conf");
    writeFile(file,
        QStringLiteral("[General]\n"
                       "amount=lots\n"
                       "isOn=false\n"
                       "piling=0\n"
                       "visitorMinutes=3\n"
                       "snowOverWindows=full\n"
                       "effect=starfall\n"
                       "santaName=\"Ann, Bo\"\n"
                       "screensOff=single\n"
                       "pileHeight=45\n"
                       "pausedUntil=12\n"
                       "garbage line without equals\n"));
    platform::QSettingsDefaults defaults(file);
    Settings store(defaults, motion);
    // Text in a number setting ends at the low end of the range, 0.1, and not at the default 1.0.
    EXPECT_DOUBLE_EQ(store.amount(), 0.1);
    EXPECT_FALSE(store.isOn());
    EXPECT_FALSE(store.piling());
    EXPECT_EQ(store.visitorMinutes(), 5);
    EXPECT_EQ(store.snowOverWindows(), SnowOverWindows::none); // text reads as the number 0
    // starfall is a WeatherEffect, but not one this setting accepts, so it falls back to snow.
    EXPECT_EQ(store.effect(), WeatherEffect::snow);
    EXPECT_EQ(store.santaName(), QStringLiteral("Ann, Bo"));
    // A bare word is not taken as a one-item list.
    EXPECT_TRUE(store.screensOff().isEmpty());
    EXPECT_DOUBLE_EQ(store.pileHeight(), 60.0);
    // The plain 12 in the file counts as nothing stored for this key.
    EXPECT_FALSE(defaults.storedObject("pausedUntil").has_value());
}

TEST_F(SettingsPersistence, AnUnreadableFileStartsFromTheDefaults)
{
    const QString file = path("Binary.conf");
    writeFile(file, QString::fromLatin1(QByteArray("\x00\xff\xfe[[[=\x01\x02", 10)));
    platform::QSettingsDefaults defaults(file);
    Settings store(defaults, motion);
    EXPECT_TRUE(store.isOn());
    // 1.0 is the default; a value that was present but unparsable would have given 0.1, as in the
    // test above.
    EXPECT_DOUBLE_EQ(store.amount(), 1.0);
}

} // namespace kelvara::app::testing
