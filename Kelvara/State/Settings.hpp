/*
 * Gives each setting a typed getter, a setter, a signal and a Qt property, all resting on one
 * array of variants indexed by SettingKey. Code that knows its setting uses the named members;
 * code that holds just a key uses value, setValue and changedSignal and reaches the same slot. The
 * signals carry no value, so a receiver calls the getter, which gives the new value by then. A new
 * setting needs all of these parts, plus an entry at its key's position in the signal table.
 */
#pragma once

#include "Engine/Rules/WeatherEffect.hpp"
#include "Engine/World/SnowOverWindows.hpp"
#include "Kelvara/State/SettingsKeys.hpp"
#include "Platform/Defaults.hpp"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kelvara::platform {
// A declaration is enough here: the constructor takes the object by reference, asks it once and
// keeps no pointer to it, so it need not outlive that call.
class MotionPreference;
}

namespace kelvara::app {

// The application's one store of user settings, persisted key by key in the user defaults.
//
// Every assignment writes its key at once, changed or not, and announces the change (the setting's own
// signal) only when the value really changed. Values are brought into their ranges when they are read and
// when they are assigned, so the running program never uses a value that the next start would refuse.
// Main thread only.
class Settings final : public QObject {
    Q_OBJECT
    // Every setting by its key's name, for binding controls and generic access.
    Q_PROPERTY(bool isOn READ isOn WRITE setIsOn NOTIFY isOnChanged)
    Q_PROPERTY(double amount READ amount WRITE setAmount NOTIFY amountChanged)
    Q_PROPERTY(bool heavySnow READ heavySnow WRITE setHeavySnow NOTIFY heavySnowChanged)
    Q_PROPERTY(bool blizzard READ blizzard WRITE setBlizzard NOTIFY blizzardChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(double wind READ wind WRITE setWind NOTIFY windChanged)
    Q_PROPERTY(double pileHeight READ pileHeight WRITE setPileHeight NOTIFY pileHeightChanged)
    Q_PROPERTY(bool piling READ piling WRITE setPiling NOTIFY pilingChanged)
    Q_PROPERTY(bool playWithSnow READ playWithSnow WRITE setPlayWithSnow NOTIFY playWithSnowChanged)
    Q_PROPERTY(bool hideOverFullScreen READ hideOverFullScreen WRITE setHideOverFullScreen NOTIFY
            hideOverFullScreenChanged)
    Q_PROPERTY(kelvara::SnowOverWindows snowOverWindows READ snowOverWindows WRITE setSnowOverWindows NOTIFY
            snowOverWindowsChanged)
    Q_PROPERTY(bool behindWindows READ behindWindows WRITE setBehindWindows NOTIFY behindWindowsChanged)
    Q_PROPERTY(
        bool keepWindowsClear READ keepWindowsClear WRITE setKeepWindowsClear NOTIFY keepWindowsClearChanged)
    Q_PROPERTY(QStringList screensOff READ screensOff WRITE setScreensOff NOTIFY screensOffChanged)
    Q_PROPERTY(
        bool selfBuildSnowmen READ selfBuildSnowmen WRITE setSelfBuildSnowmen NOTIFY selfBuildSnowmenChanged)
    Q_PROPERTY(bool foxStays READ foxStays WRITE setFoxStays NOTIFY foxStaysChanged)
    Q_PROPERTY(bool santaVisits READ santaVisits WRITE setSantaVisits NOTIFY santaVisitsChanged)
    Q_PROPERTY(bool santaAnyTime READ santaAnyTime WRITE setSantaAnyTime NOTIFY santaAnyTimeChanged)
    Q_PROPERTY(bool bellsShow READ bellsShow WRITE setBellsShow NOTIFY bellsShowChanged)
    Q_PROPERTY(QString santaName READ santaName WRITE setSantaName NOTIFY santaNameChanged)
    Q_PROPERTY(bool keepWishes READ keepWishes WRITE setKeepWishes NOTIFY keepWishesChanged)
    Q_PROPERTY(bool cardFooter READ cardFooter WRITE setCardFooter NOTIFY cardFooterChanged)
    Q_PROPERTY(int visitorMinutes READ visitorMinutes WRITE setVisitorMinutes NOTIFY visitorMinutesChanged)
    Q_PROPERTY(int snowmenBuilt READ snowmenBuilt WRITE setSnowmenBuilt NOTIFY snowmenBuiltChanged)
    Q_PROPERTY(kelvara::WeatherEffect effect READ effect WRITE setEffect NOTIFY effectChanged)
    Q_PROPERTY(
        double fireworksAmount READ fireworksAmount WRITE setFireworksAmount NOTIFY fireworksAmountChanged)
    Q_PROPERTY(bool fireworksShow READ fireworksShow WRITE setFireworksShow NOTIFY fireworksShowChanged)
    Q_PROPERTY(bool clickToLaunch READ clickToLaunch WRITE setClickToLaunch NOTIFY clickToLaunchChanged)
    Q_PROPERTY(bool newYearShow READ newYearShow WRITE setNewYearShow NOTIFY newYearShowChanged)
    Q_PROPERTY(
        int newYearShownYear READ newYearShownYear WRITE setNewYearShownYear NOTIFY newYearShownYearChanged)
    Q_PROPERTY(double rainAmount READ rainAmount WRITE setRainAmount NOTIFY rainAmountChanged)
    Q_PROPERTY(bool lightning READ lightning WRITE setLightning NOTIFY lightningChanged)
    Q_PROPERTY(double sakuraAmount READ sakuraAmount WRITE setSakuraAmount NOTIFY sakuraAmountChanged)
    Q_PROPERTY(double leavesAmount READ leavesAmount WRITE setLeavesAmount NOTIFY leavesAmountChanged)
    Q_PROPERTY(
        double firefliesAmount READ firefliesAmount WRITE setFirefliesAmount NOTIFY firefliesAmountChanged)
    Q_PROPERTY(double starfallAmount READ starfallAmount WRITE setStarfallAmount NOTIFY starfallAmountChanged)
    Q_PROPERTY(bool starfallStars READ starfallStars WRITE setStarfallStars NOTIFY starfallStarsChanged)
    Q_PROPERTY(bool clickForMeteor READ clickForMeteor WRITE setClickForMeteor NOTIFY clickForMeteorChanged)
    Q_PROPERTY(double auroraBrightness READ auroraBrightness WRITE setAuroraBrightness NOTIFY
            auroraBrightnessChanged)
    Q_PROPERTY(bool auroraSnow READ auroraSnow WRITE setAuroraSnow NOTIFY auroraSnowChanged)
    Q_PROPERTY(bool auroraNightSky READ auroraNightSky WRITE setAuroraNightSky NOTIFY auroraNightSkyChanged)
    Q_PROPERTY(QString snowWallpaper READ snowWallpaper WRITE setSnowWallpaper NOTIFY snowWallpaperChanged)
    Q_PROPERTY(
        QString leavesWallpaper READ leavesWallpaper WRITE setLeavesWallpaper NOTIFY leavesWallpaperChanged)
    Q_PROPERTY(QString fireworksWallpaper READ fireworksWallpaper WRITE setFireworksWallpaper NOTIFY
            fireworksWallpaperChanged)
    Q_PROPERTY(
        QString sakuraWallpaper READ sakuraWallpaper WRITE setSakuraWallpaper NOTIFY sakuraWallpaperChanged)
    Q_PROPERTY(QString rainWallpaper READ rainWallpaper WRITE setRainWallpaper NOTIFY rainWallpaperChanged)
    Q_PROPERTY(
        bool santaInDecember READ santaInDecember WRITE setSantaInDecember NOTIFY santaInDecemberChanged)
    Q_PROPERTY(bool fairyLights READ fairyLights WRITE setFairyLights NOTIFY fairyLightsChanged)
    Q_PROPERTY(bool hasOnboarded READ hasOnboarded WRITE setHasOnboarded NOTIFY hasOnboardedChanged)

public:
    // Reads the reduce-motion preference once (it picks this run's defaults of "amount" and "lightning"),
    // migrates, registers the defaults, reads every setting and removes the retired keys.
    Settings(
        platform::Defaults& defaults, const platform::MotionPreference& motion, QObject* parent = nullptr);

    // The getter names are also the READ names of the properties above, so renaming one means
    // changing its Q_PROPERTY line as well. They answer from memory and do not touch the store.
    bool isOn() const;
    // Returns the number after normalising, which may differ from the last one passed to
    // setAmount.
    double amount() const;
    bool heavySnow() const;
    bool blizzard() const;
    double speed() const;
    double wind() const;
    double pileHeight() const;
    bool piling() const;
    bool playWithSnow() const;
    bool hideOverFullScreen() const;
    // Translated from a stored integer, so the enumeration's stored numbers must keep their
    // meaning between runs.
    SnowOverWindows snowOverWindows() const;
    bool behindWindows() const;
    bool keepWindowsClear() const;
    // The keys of the screens switched off, not of those switched on: an empty list means that
    // none is. A key may stay here while its screen is disconnected, as nothing in this class
    // compares the list with the connected screens.
    QStringList screensOff() const;
    bool selfBuildSnowmen() const;
    bool foxStays() const;
    bool santaVisits() const;
    bool santaAnyTime() const;
    bool bellsShow() const;
    QString santaName() const;
    bool keepWishes() const;
    bool cardFooter() const;
    // Held as a 64-bit number and narrowed on return, like the other int getters.
    int visitorMinutes() const;
    int snowmenBuilt() const;
    // Parsed from stored text, so that text must stay readable for later runs.
    WeatherEffect effect() const;
    double fireworksAmount() const;
    bool fireworksShow() const;
    bool clickToLaunch() const;
    bool newYearShow() const;
    int newYearShownYear() const;
    double rainAmount() const;
    bool lightning() const;
    double sakuraAmount() const;
    double leavesAmount() const;
    double firefliesAmount() const;
    double starfallAmount() const;
    bool starfallStars() const;
    bool clickForMeteor() const;
    double auroraBrightness() const;
    bool auroraSnow() const;
    bool auroraNightSky() const;
    // The wallpaper getters return the id as held in memory. storedString is the one that applies
    // the picture rule, and it reads the store, so the two can give different ids for the same
    // key.
    QString snowWallpaper() const;
    QString leavesWallpaper() const;
    QString fireworksWallpaper() const;
    QString sakuraWallpaper() const;
    QString rainWallpaper() const;
    bool santaInDecember() const;
    bool fairyLights() const;
    bool hasOnboarded() const;

    // The setters take effect before they return: memory, store and directly connected receivers
    // are all up to date by then. A receiver that calls the same setter again with the value just
    // kept does not start an endless loop, because an equal value emits nothing.
    void setIsOn(bool value);
    // Doubles are compared exactly after normalising, so 0.5 followed by 0.5001 counts as a change
    // if both are kept as they are. A slider bound to this property causes a store write for each
    // value it passes.
    void setAmount(double value);
    void setHeavySnow(bool value);
    void setBlizzard(bool value);
    void setSpeed(double value);
    void setWind(double value);
    void setPileHeight(double value);
    void setPiling(bool value);
    void setPlayWithSnow(bool value);
    void setHideOverFullScreen(bool value);
    // Passed on in its stored integer form, the one the getter translates back.
    void setSnowOverWindows(SnowOverWindows value);
    void setBehindWindows(bool value);
    void setKeepWindowsClear(bool value);
    // Lists are compared element by element: A, B and B, A count as different unless normalising
    // makes them equal.
    void setScreensOff(const QStringList& value);
    void setSelfBuildSnowmen(bool value);
    void setFoxStays(bool value);
    void setSantaVisits(bool value);
    void setSantaAnyTime(bool value);
    void setBellsShow(bool value);
    void setSantaName(const QString& value);
    void setKeepWishes(bool value);
    void setCardFooter(bool value);
    void setVisitorMinutes(int value);
    // Sets the total, while addSnowmenBuilt adds to it. From 3, passing 2 here gives 2, and
    // passing 2 there gives 5, before normalising.
    void setSnowmenBuilt(int value);
    // Also reached by code that holds just the key, through setValue; that code has to pass the
    // effect's text and not the enumeration.
    void setEffect(WeatherEffect value);
    void setFireworksAmount(double value);
    void setFireworksShow(bool value);
    void setClickToLaunch(bool value);
    void setNewYearShow(bool value);
    void setNewYearShownYear(int value);
    void setRainAmount(double value);
    void setLightning(bool value);
    void setSakuraAmount(double value);
    void setLeavesAmount(double value);
    void setFirefliesAmount(double value);
    void setStarfallAmount(double value);
    void setStarfallStars(bool value);
    void setClickForMeteor(bool value);
    void setAuroraBrightness(double value);
    void setAuroraSnow(bool value);
    void setAuroraNightSky(bool value);
    // The id is not checked against the weather's pictures in the setter itself. setWallpaper ends
    // in the same assignment once it has found the key for a weather.
    void setSnowWallpaper(const QString& value);
    void setLeavesWallpaper(const QString& value);
    void setFireworksWallpaper(const QString& value);
    void setSakuraWallpaper(const QString& value);
    void setRainWallpaper(const QString& value);
    void setSantaInDecember(bool value);
    void setFairyLights(bool value);
    void setHasOnboarded(bool value);

    // Switches one screen on (removing every entry of its key) or off (appending it unless present).
    void setScreen(const QString& screenKey, bool on);
    // The picture chosen for a weather; none for weathers without pictures.
    std::optional<QString> wallpaper(WeatherEffect weather) const;
    // Assigns a weather's picture; does nothing for weathers without pictures.
    void setWallpaper(const QString& pictureID, WeatherEffect weather);
    // Puts the keys of a page's restore group back to this run's registered defaults, storing them.
    void restoreDefaults(SettingsPage page);
    // Re-reads one restorable key from the defaults and assigns it; other keys are ignored.
    void reloadSetting(const QString& key);
    // The picture rule for one picture key: the stored id when it is a picture of that weather, else the
    // weather's first picture, else the empty text.
    QString storedString(const QString& key, const QString& weather) const;

    // The global on/off shortcut: flips isOn, always announcing.
    void toggleIsOn();
    // Counts snowmen just built, always announcing.
    void addSnowmenBuilt(int count);

    // The signal that announces a change of the key's setting.
    using ChangedSignal = void (Settings::*)();
    // Static, so a receiver can look up the signal for a key and connect to it without naming the
    // setting. The pointer fits QObject::connect with a Settings object as the sender.
    static ChangedSignal changedSignal(SettingKey key);

    // Generic access by key, with the same rules as the named accessors.
    const platform::DefaultsValue& value(SettingKey key) const;
    // The value must hold the type that the key's named getter reads: a bool for isOn, a double
    // for amount, a std::int64_t for snowmenBuilt, a std::string for effect.
    void setValue(SettingKey key, const platform::DefaultsValue& value);

signals:
    // Emitted through announce, by way of the table in changedSignal. They share one signature
    // without arguments, since that table can hold no other. This one also follows toggleIsOn.
    void isOnChanged();
    void amountChanged();
    void heavySnowChanged();
    void blizzardChanged();
    void speedChanged();
    void windChanged();
    void pileHeightChanged();
    void pilingChanged();
    void playWithSnowChanged();
    void hideOverFullScreenChanged();
    void snowOverWindowsChanged();
    void behindWindowsChanged();
    void keepWindowsClearChanged();
    // Can arrive with an unchanged list: setScreen announces when it switches on a screen that was
    // not off. A receiver with costly work should compare the list itself.
    void screensOffChanged();
    void selfBuildSnowmenChanged();
    void foxStaysChanged();
    void santaVisitsChanged();
    void santaAnyTimeChanged();
    void bellsShowChanged();
    void santaNameChanged();
    void keepWishesChanged();
    void cardFooterChanged();
    void visitorMinutesChanged();
    // Also follows addSnowmenBuilt with a count of 0, so it does not prove that the total grew.
    void snowmenBuiltChanged();
    void effectChanged();
    void fireworksAmountChanged();
    void fireworksShowChanged();
    void clickToLaunchChanged();
    void newYearShowChanged();
    void newYearShownYearChanged();
    void rainAmountChanged();
    void lightningChanged();
    void sakuraAmountChanged();
    void leavesAmountChanged();
    void firefliesAmountChanged();
    void starfallAmountChanged();
    void starfallStarsChanged();
    void clickForMeteorChanged();
    void auroraBrightnessChanged();
    void auroraSnowChanged();
    void auroraNightSkyChanged();
    // The wallpaper signals follow the key and not the caller: the named setter, setWallpaper and
    // setValue all lead to the same one.
    void snowWallpaperChanged();
    void leavesWallpaperChanged();
    void fireworksWallpaperChanged();
    void sakuraWallpaperChanged();
    void rainWallpaperChanged();
    void santaInDecemberChanged();
    void fairyLightsChanged();
    void hasOnboardedChanged();

private:
    // The usual way in for a value from outside, which may be out of range or equal to the current
    // one.
    void assign(SettingKey key, const platform::DefaultsValue& value);
    // For changes worked out from the current value, where the caller wants the signal in any
    // case. The value is taken by copy, so a caller can move a list in.
    void updateInPlace(SettingKey key, platform::DefaultsValue value);
    // Takes no value: it stores what the slot holds, so the slot has to be set first.
    void write(SettingKey key);
    // Call it after the slot and the store are updated, because receivers read both during the
    // call.
    void announce(SettingKey key);
    // Works on the store alone and leaves values_ as it is, so it is of use only before the
    // constructor reads the settings.
    void migratePileHeight();

    // The typed readers below are the single place where the variant is unpacked. A setting of a
    // new type needs another reader here, along with a matching alternative in DefaultsValue.
    bool flag(SettingKey key) const;
    double number(SettingKey key) const;
    int integer(SettingKey key) const;
    QString text(SettingKey key) const;
    QStringList textList(SettingKey key) const;
    // The two enumeration readers differ in their stored form: an integer for this one, a text for
    // the effect. Swapping the forms would make std::get throw.
    SnowOverWindows snowOverWindowsValue(SettingKey key) const;
    WeatherEffect effectValue(SettingKey key) const;

    // Not owned. It is used by later writes, reloads and storedString, so the store has to outlive
    // this object.
    platform::Defaults& defaults_;
    // One slot per setting, at the number of its key. The index is not checked, so the key numbers
    // must run from 0 to settingCount - 1. Once the constructor is done, changes go through assign
    // or updateInPlace; writing to a slot directly would leave the store and the receivers behind.
    std::array<platform::DefaultsValue, settingCount> values_;
};

} // namespace kelvara::app

// Lets QVariant carry the two enumerations, which generic property access needs. The macro
// specialises a Qt template and so has to stand outside the namespace, with the full type name.
Q_DECLARE_METATYPE(kelvara::SnowOverWindows)
Q_DECLARE_METATYPE(kelvara::WeatherEffect)
