/*
 * Builds the widget for the onboarding model's current step and implements the two custom buttons
 * those steps use. makeOnboardingPage chooses a builder from model.page(), and the builders stack
 * rows made by the small helpers at the top, with Qt's parent tree owning the result. Clicks go
 * into the model, and its change signals bring the controls back in line, so the model holds the
 * choices and the widgets mirror them. The service callbacks may be empty; they are called while a
 * page is built, except the thumbnail source, which painting tiles copy and ask at each paint. The
 * model must outlive the pages that refer to it.
 */
#include "Kelvara/Onboarding/OnboardingPages.hpp"

#include "Kelvara/Kit/FaceTile.hpp"
#include "Kelvara/Kit/IconTile.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/ProminentButton.hpp"
#include "Kelvara/Kit/SegmentedControl.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Kit/ValueText.hpp"
#include "Kelvara/Onboarding/OnboardingPictures.hpp"
#include "Kelvara/Previews/PaintingThumbnails.hpp"
#include "Kelvara/State/DockWording.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kelvara::app {

namespace {

// Side of the square tile that leads a row. Icon tiles and the face tile share it, so the texts
// beside them line up down the page.
constexpr int tileSize = 28;
// Upper limit for the row of tiles on the wallpaper page. Five tiles of 93 px with four gaps of 8
// px take 5 * 93 + 4 * 8 = 497 px, and one more would add 101 px.
constexpr std::size_t mostPaintings = 5;

// Makes a wrapping label in the plain or the secondary style. The font is set again after creation
// because plainLabel is not given one. Callers may replace the alignment afterwards, as the
// install page does to centre its texts.
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, bool secondary = false)
{
    QLabel* label = secondary ? secondaryLabel(text, font, true, parent) : plainLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    // Never taller than its text: the page's spare height goes below the rows.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A line over a secondary line that wraps and is never cut, `spacing` apart; any height the block is
// given beyond its text stays below it. The labels are named "<name>Title" and "<name>Subtitle".
struct TwoLines {
    // The builders below fill these fields by position, so a new or moved field has to be matched
    // in each braced list. Spacing and bottom are both int and would swap without a compile error.
    QString title;
    QFont titleFont;
    QString subtitle;
    QFont subtitleFont;
    int spacing = 1;
    int bottom = 0;
    QString name;
};

// Stacks the two labels in a block of their own. The object names are built from lines.name and
// are relied on at run time: the install page finds its failure text by "headingSubtitle".
QWidget* twoLines(const TwoLines& lines, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    // Only the bottom margin varies. A heading passes 2, which adds to the page column's spacing
    // below it.
    column->setContentsMargins(0, 0, 0, lines.bottom);
    column->setSpacing(lines.spacing);
    QLabel* title = textLabel(lines.title, lines.titleFont, block);
    title->setObjectName(lines.name + QStringLiteral("Title"));
    column->addWidget(title);
    QLabel* subtitle = textLabel(lines.subtitle, lines.subtitleFont, block, true);
    subtitle->setObjectName(lines.name + QStringLiteral("Subtitle"));
    column->addWidget(subtitle);
    // The stretch takes the spare height, so the two labels stay together at the top when a taller
    // neighbour stretches the block.
    column->addStretch(1);
    return block;
}

// The title in 22 px bold over the subtitle in the secondary colour.
QWidget* heading(const QString& title, const QString& subtitle, QWidget* parent)
{
    // The trailing 3 and 2 are the gap between the lines and the margin below them; the other two
    // builders pass 1 and 0.
    return twoLines({ title, pixelFont(22, QFont::Bold), subtitle, textFont(TextStyle::body), 3, 2,
                        QStringLiteral("heading") },
        parent);
}

// A title with semibold weight over a secondary text.
QWidget* featureText(const QString& title, const QString& text, QWidget* parent)
{
    return twoLines({ title, pixelFont(13, QFont::DemiBold), text, textFont(TextStyle::body), 1, 0,
                        QStringLiteral("feature") },
        parent);
}

// A setting's title over its caption.
QWidget* settingText(const QString& title, const QString& caption, const QString& name, QWidget* parent)
{
    return twoLines(
        { title, textFont(TextStyle::body), caption, textFont(TextStyle::caption), 1, 0, name }, parent);
}

// A tile beside a feature text, read as one element.
QWidget* featureRow(QWidget* tile, const QString& title, const QString& text, QWidget* parent)
{
    // The row takes ownership of the tile, so callers may pass one that has no parent yet. The
    // accessible name joins both texts, for example "Play with it. Roll snowballs, …", because the
    // row itself shows no text that a screen reader could take from it.
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("featureRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    tile->setParent(row);
    layout->addWidget(tile, 0, Qt::AlignTop);
    // Stretch 1 gives the text all the width the tile leaves, which is what makes long texts wrap
    // inside the row.
    layout->addWidget(featureText(title, text, row), 1);
    row->setAccessibleName(title + QStringLiteral(". ") + text);
    return row;
}

QWidget* featureRow(
    const QString& symbol, NamedColour colour, const QString& title, const QString& text, QWidget* parent)
{
    // The tile is created without a parent; the overload above adopts it.
    return featureRow(new IconTile(symbol, namedColour(colour), tileSize), title, text, parent);
}

// A tile, the row's text, then the control at the trailing edge.
QWidget* settingRow(
    const QString& symbol, NamedColour colour, QWidget* text, QWidget* control, QWidget* parent)
{
    // Text and control are usually created with the page as parent and are moved into the row
    // here, so after this call they live and die with the row. The text has the stretch, which
    // pushes the control to the trailing edge.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new IconTile(symbol, namedColour(colour), tileSize, row), 0, Qt::AlignVCenter);
    text->setParent(row);
    layout->addWidget(text, 1, Qt::AlignVCenter);
    control->setParent(row);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

// A numbered step: the number in an accent circle, then the text.
QWidget* step(int number, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* badge = new QLabel(QString::number(number), row);
    // A fixed 20 px square with a 10 px corner radius comes out as a circle. Change the two
    // numbers together.
    badge->setFixedSize(20, 20);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(pixelFont(10, QFont::Bold));
    badge->setStyleSheet(
        QStringLiteral("background: palette(highlight); color: white; border-radius: 10px;"));
    layout->addWidget(badge, 0, Qt::AlignTop);
    layout->addWidget(textLabel(text, textFont(TextStyle::body), row), 1);
    return row;
}

// Installs the page's top-level layout. Margins are zero, so any space around the page has to come
// from the parent.
QVBoxLayout* pageColumn(QWidget* page, int spacing = 12)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// ---- Install

class InstallPage final : public QWidget {
public:
    // Builds both panes up front, the question and the manual steps, and lets refresh() show one
    // of them. The column spacing is 0 because the panes never show together. The class has no
    // Q_OBJECT, so its tr() uses QWidget's translation context, as page->tr() does in the other
    // builders.
    InstallPage(OnboardingModel& model, QWidget* parent)
        : QWidget(parent)
        , model_(model)
    {
        auto* column = pageColumn(this, 0);
        asking_ = new QWidget(this);
        auto* asking = new QVBoxLayout(asking_);
        asking->setContentsMargins(0, 0, 0, 0);
        asking->setSpacing(6);
        QLabel* title
            = textLabel(tr("Let's put Kelvara in Applications"), pixelFont(22, QFont::Bold), asking_);
        title->setObjectName(QStringLiteral("headingTitle"));
        // Replaces the top-left alignment that textLabel gave the label.
        title->setAlignment(Qt::AlignHCenter);
        asking->addWidget(title);
        // Updates are promised only by a build that looks for them.
        QLabel* text = textLabel(model.looksForUpdates()
                ? tr("Right now it's running from your download. In Applications it keeps working on its "
                     "own, starts with your computer and stays up to date.")
                : tr("Right now it's running from your download. In Applications it keeps working on its "
                     "own and starts with your computer."),
            textFont(TextStyle::body), asking_, true);
        text->setAlignment(Qt::AlignHCenter);
        text->setContentsMargins(24, 0, 24, 0);
        asking->addWidget(text);
        // The layout already puts 6 px between its widgets, so each spacer is written as the
        // wanted gap less 6: here 12 - 6 = 6 more, and further down 2 - 6 = -4 to draw the small
        // print closer to its neighbours.
        asking->addSpacing(12 - 6);
        capsule_ = new MoveCapsule(asking_);
        capsule_->setObjectName(QStringLiteral("moveButton"));
        asking->addWidget(capsule_, 0, Qt::AlignHCenter);
        QLabel* leftover
            = textLabel(leftoverSentence(model.leftover()), textFont(TextStyle::caption), asking_, true);
        leftover->setObjectName(QStringLiteral("leftover"));
        leftover->setAlignment(Qt::AlignHCenter);
        asking->addSpacing(2 - 6);
        asking->addWidget(leftover);
        notNow_ = new QPushButton(tr("Not now"), asking_);
        notNow_->setObjectName(QStringLiteral("installNotNow"));
        notNow_->setFlat(true);
        notNow_->setCursor(Qt::PointingHandCursor);
        notNow_->setFont(textFont(TextStyle::callout));
        notNow_->setToolTip(tr("Kelvara runs from here this time and asks again next time"));
        showAsLink(*notNow_);
        asking->addSpacing(2 - 6);
        asking->addWidget(notNow_, 0, Qt::AlignHCenter);
        column->addWidget(asking_);

        // The fallback for a move that failed. Its heading starts with an empty subtitle, which
        // refresh() fills with the model's failure text.
        manual_ = new QWidget(this);
        auto* manual = new QVBoxLayout(manual_);
        manual->setContentsMargins(0, 0, 0, 0);
        manual->setSpacing(12);
        failureHeading_ = heading(tr("One small step for you"), QString(), manual_);
        manual->addWidget(failureHeading_);
        manual->addWidget(step(1, tr("Find the Kelvara folder you downloaded (in Downloads)."), manual_));
        manual->addWidget(step(2, tr("Move it into the Applications folder in your home folder."), manual_));
        manual->addWidget(
            step(3, tr("Quit this one, then open Kelvara from Applications. That's it!"), manual_));
        column->addWidget(manual_);
        column->addStretch(1);

        // Both buttons call the model directly. The page changes its look only when the model
        // signals back, so a move started elsewhere shows here too.
        connect(capsule_, &QAbstractButton::clicked, &model_, &OnboardingModel::startMove);
        connect(notNow_, &QPushButton::clicked, &model_, &OnboardingModel::next);
        connect(&model_, &OnboardingModel::movingChanged, this, [this] { refresh(); });
        connect(&model_, &OnboardingModel::moveFailureChanged, this, [this] { refresh(); });
        // The first call sets the right pane and button states before any signal arrives. It has
        // to come last, as it uses all the widgets made above.
        refresh();
    }

private:
    // Derives the whole view from the model instead of tracking what changed, so the two signals
    // may arrive in either order and repeated calls do no harm.
    void refresh()
    {
        // A failure text in the model is the sign of a failed move; once it is gone, the question
        // pane comes back.
        const bool failed = model_.moveFailure().has_value();
        asking_->setVisible(!failed);
        manual_->setVisible(failed);
        if (failed)
            failureHeading_->findChild<QLabel*>(QStringLiteral("headingSubtitle"))
                ->setText(*model_.moveFailure());
        // While the move runs the capsule spins and both buttons are disabled, so the user can
        // neither start a second move nor leave the page through "Not now".
        capsule_->setMoving(model_.moving());
        capsule_->setEnabled(!model_.moving());
        notNow_->setEnabled(!model_.moving());
    }

    OnboardingModel& model_;
    QWidget* asking_;
    QWidget* manual_;
    QWidget* failureHeading_;
    MoveCapsule* capsule_;
    QPushButton* notNow_;
};

// ---- Hello

QWidget* helloPage(OnboardingModel& model, const OnboardingPageServices& services, QWidget* parent)
{
    // Season and setting are read once here, so the Santa sentence stays as it is while the page
    // is open.
    auto* page = new QWidget(parent);
    auto* column = pageColumn(page);
    column->addWidget(
        heading(page->tr("Welcome to Kelvara"), page->tr("Real snow for your computer."), page));
    column->addWidget(
        featureRow(QStringLiteral("cloud.snow.fill"), NamedColour::cyan, page->tr("It falls and piles up"),
            dockText(page->tr("On your windows, the dock and the bottom of the screen."),
                page->tr("On your windows and the bottom of the screen.")),
            page));
    // A missing callback counts as out of season; santaSentence can still mention the visit when
    // the any-time setting is on.
    const bool season = services.inSeason && services.inSeason();
    column->addWidget(featureRow(QStringLiteral("hand.raised.fill"), NamedColour::orange,
        page->tr("Play with it"), santaSentence(season, model.settings().santaAnyTime()), page));
    column->addWidget(featureRow(QStringLiteral("lock.shield.fill"), NamedColour::green,
        page->tr("Private by design"),
        page->tr("Kelvara asks for no permissions. It sees where your windows are, never what is in them."),
        page));
    column->addStretch(1);
    return page;
}

// ---- Yours

QWidget* yoursPage(OnboardingModel& model, const OnboardingPageServices& services, QWidget* parent)
{
    // Three settings rows. The snow level and the login switch write to the model and follow its
    // signals, while the shortcut is only displayed.
    auto* page = new QWidget(parent);
    auto* column = pageColumn(page);
    column->addWidget(
        heading(page->tr("Make it yours"), page->tr("You can change all of this later in Settings."), page));

    // The labels must stand in the order of QuickPresets::allSnowLevels, since the code below
    // converts between segment and level by position alone. The third segment, index 2, reads
    // "Heavy" and sets the third level in that list.
    auto* levels = new SegmentedControl(
        { page->tr("Light"), page->tr("Snow"), page->tr("Heavy"), page->tr("Blizzard") }, page);
    levels->setObjectName(QStringLiteral("snowLevel"));
    levels->setAccessibleName(page->tr("How much snow?"));
    levels->setFixedWidth(280);
    // Finds the model's level in the list and selects the segment at the same index. If the list
    // lacked the level, the index would be one past its end.
    const auto showLevel = [levels, &model] {
        const auto& all = QuickPresets::allSnowLevels;
        levels->setSelected(
            static_cast<int>(std::find(all.begin(), all.end(), model.snowLevel()) - all.begin()));
    };
    showLevel();
    QObject::connect(&model, &OnboardingModel::snowLevelChanged, levels, showLevel);
    // Listens to activated and hands the choice to the model; the segment is then shown through
    // snowLevelChanged like any other change.
    QObject::connect(levels, &SegmentedControl::activated, &model, [&model](int index) {
        model.setSnowLevel(QuickPresets::allSnowLevels.at(static_cast<std::size_t>(index)));
    });
    column->addWidget(settingRow(QStringLiteral("cloud.snow.fill"), NamedColour::cyan,
        textLabel(page->tr("How much snow?"), textFont(TextStyle::body), page), levels, page));

    QWidget* loginText = settingText(page->tr("Open Kelvara when my computer starts"),
        model.inGoodPlace() ? page->tr("So the snow is back after a restart.")
                            : page->tr("Available once Kelvara is in Applications."),
        QStringLiteral("openAtLogin"), page);
    auto* login = new SwitchButton(ControlSize::regular, page);
    login->setObjectName(QStringLiteral("openAtLogin"));
    login->setAccessibleName(page->tr("Open Kelvara when my computer starts"));
    login->setCheckable(true);
    login->setChecked(model.openAtLogin());
    // Login start depends on where the program is. Elsewhere the switch is disabled and the
    // caption above says why; both are decided when the page is built.
    login->setEnabled(model.inGoodPlace());
    // Uses clicked and not toggled: setChecked() does not emit clicked, so the update from the
    // model below cannot loop back into setOpenAtLogin.
    QObject::connect(
        login, &QAbstractButton::clicked, &model, [&model](bool on) { model.setOpenAtLogin(on); });
    QObject::connect(&model, &OnboardingModel::openAtLoginChanged, login,
        [login, &model] { login->setChecked(model.openAtLogin()); });
    column->addWidget(settingRow(QStringLiteral("power"), NamedColour::green, loginText, login, page));

    QWidget* shortcutText = settingText(page->tr("Snow on or off from any app"),
        page->tr("Change it in Settings › General."), QStringLiteral("shortcut"), page);
    // No callback and no recorded shortcut look the same here: an empty string, shown as "Not
    // set". The ready page leaves its row out instead.
    const QString shortcut = services.toggleShortcut ? services.toggleShortcut() : QString();
    auto* caps = new KeyCaps(shortcut.isEmpty() ? page->tr("Not set") : shortcut, page);
    caps->setObjectName(QStringLiteral("shortcut"));
    column->addWidget(
        settingRow(QStringLiteral("keyboard.fill"), NamedColour::indigo, shortcutText, caps, page));
    column->addStretch(1);
    return page;
}

// ---- Wallpaper

QWidget* wallpaperPage(OnboardingModel& model, const OnboardingPageServices& services, QWidget* parent)
{
    // One tile for each offered painting, with the model holding the single pick. Without
    // paintings the row is empty and the heading stands alone.
    auto* page = new QWidget(parent);
    auto* column = pageColumn(page);
    column->addWidget(heading(page->tr("A snowy wallpaper to match?"),
        page->tr("Painted winter scenes come with Kelvara. Yours is kept, so you can put it back any time in "
                 "Settings › Wallpaper."),
        page));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    const std::vector<PaintedWallpaper>& paintings = model.paintings();
    for (std::size_t i = 0; i < std::min(paintings.size(), mostPaintings); ++i) {
        const PaintedWallpaper& painting = paintings[i];
        // A copy of the id, because the lambdas below capture it by value and outlive this loop's
        // painting reference.
        const QString id = QString::fromStdString(painting.id);
        auto* tile = new OnboardingPaintingTile(
            painting, services.thumbnail ? services.thumbnail : sharedThumbnail, page);
        tile->setObjectName(QStringLiteral("painting-") + id);
        // Every tile compares its own id with the model's pick, so choosing another painting
        // clears the old mark without the tiles knowing each other. With no pick the comparison is
        // false for all of them.
        const auto showPick = [tile, id, &model] { tile->setChecked(model.pickedWallpaper() == id); };
        showPick();
        QObject::connect(&model, &OnboardingModel::pickedWallpaperChanged, tile, showPick);
        // A click on the picked tile un-picks it.
        QObject::connect(tile, &QAbstractButton::clicked, &model, [id, &model] {
            model.setPickedWallpaper(
                model.pickedWallpaper() == id ? std::nullopt : std::optional<QString>(id));
        });
        tiles->addWidget(tile);
    }
    // Keeps the tiles at the leading edge when there are fewer than the row could hold.
    tiles->addStretch(1);
    column->addLayout(tiles);
    column->addStretch(1);
    return page;
}

// ---- Ready

QWidget* readyPage(const OnboardingPageServices& services, QWidget* parent)
{
    // Reads the tray position and the shortcut once, at build time. It needs no model, as nothing
    // on this page can be changed.
    auto* page = new QWidget(parent);
    auto* column = pageColumn(page);
    // No callback gives the same "not known" value as a callback that cannot tell, and
    // traySentence has wording for it.
    const std::optional<bool> atBottom = services.trayAtBottom ? services.trayAtBottom() : std::nullopt;
    column->addWidget(heading(page->tr("You're all set"), traySentence(atBottom), page));
    column->addWidget(featureRow(new FaceTile(tileSize, namedColour(NamedColour::blue)),
        page->tr("Click the little snow face any time"),
        page->tr("For snowmen, the fox, Santa, the slingshot and Settings."), page));
    const QString shortcut = services.toggleShortcut ? services.toggleShortcut() : QString();
    // Without a shortcut the row is left out, since "Or press" would have nothing to name.
    if (!shortcut.isEmpty())
        column->addWidget(featureRow(QStringLiteral("keyboard.fill"), NamedColour::indigo,
            page->tr("Or press ") + shortcut, page->tr("To turn the snow on or off from any app."), page));
    column->addStretch(1);
    return page;
}

} // namespace

// Looks up the painting by id and asks for its thumbnail. An unknown id gives a null image, which
// paintCovering turns into a plain fill. It is also the default picture source of the tiles.
QImage sharedThumbnail(const QString& id)
{
    const PaintedWallpaper* painting = PaintedWallpapers::wallpaper(id.toStdString());
    return painting ? paintingThumbnail(*painting) : QImage();
}

// Three answers: unknown names no direction, true says "down by the clock" and false says "up by
// the clock". The empty case must be tested first, before the optional is read.
QString traySentence(std::optional<bool> atBottom)
{
    if (!atBottom)
        return QObject::tr("Kelvara lives in your tray, by the clock.");
    return *atBottom ? QObject::tr("Kelvara lives in your tray, down by the clock.")
                     : QObject::tr("Kelvara lives in your tray, up by the clock.");
}

// Either condition is enough, so a user who lets Santa come at any time is not told to wait for
// December.
QString santaSentence(bool inSeason, bool santaAnyTime)
{
    if (inSeason || santaAnyTime)
        return QObject::tr("Roll snowballs, build snowmen and meet the fox. Santa is visiting too.");
    return QObject::tr("Roll snowballs, build snowmen and meet the fox. Santa visits from 1 December.");
}

QString leftoverSentence(AppLocation::Leftover leftover)
{
    // No default branch, so a compiler that checks enum switches can point out a new value. The
    // leave case shares the return after the switch, which also gives the function an end for any
    // other value.
    switch (leftover) {
    case AppLocation::Leftover::trash:
        return QObject::tr("Kelvara reopens from Applications and puts the download in the Trash.");
    case AppLocation::Leftover::eject:
        return QObject::tr("Kelvara reopens from Applications and ejects the download.");
    case AppLocation::Leftover::leave:
        break;
    }
    return QObject::tr("Kelvara reopens from Applications.");
}

// Builds a new page at each call and leaves ownership to the parent. The services object need not
// live on after the call, but the model must. The ready page is built after the switch, so every
// path returns a widget.
QWidget* makeOnboardingPage(OnboardingModel& model, const OnboardingPageServices& services, QWidget* parent)
{
    switch (model.page()) {
    case OnboardingPage::install:
        return new InstallPage(model, parent);
    case OnboardingPage::hello:
        return helloPage(model, services, parent);
    case OnboardingPage::yours:
        return yoursPage(model, services, parent);
    case OnboardingPage::wallpaper:
        return wallpaperPage(model, services, parent);
    case OnboardingPage::ready:
        break;
    }
    return readyPage(services, parent);
}

// ---- Move capsule

MoveCapsule::MoveCapsule(QWidget* parent)
    : QAbstractButton(parent)
{
    // The button's text stays "Move to Applications" throughout; setMoving relies on that to
    // restore the accessible name, and paintEvent draws other words during a move.
    setText(tr("Move to Applications"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

// Starts or stops the spinner. An unchanged state returns early, so the install page may call this
// on each refresh without starting a second timer.
void MoveCapsule::setMoving(bool moving)
{
    if (moving == moving_)
        return;
    moving_ = moving;
    setAccessibleName(moving ? tr("Moving…") : text());
    // One step each 80 ms makes a full turn of eight steps take 640 ms. A timer_ of 0 means that
    // no timer runs, and the exchange resets it as the timer is killed.
    if (moving)
        timer_ = startTimer(80);
    else if (timer_ != 0)
        killTimer(std::exchange(timer_, 0));
    update();
}

// Moves the wheel on by one of its eight positions, 7 being followed by 0. Events of other timers
// are ignored.
void MoveCapsule::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_)
        return;
    turn_ = (turn_ + 1) % 8;
    update();
}

// Draws the capsule, then either the button's text or the wheel with "Moving…". Opacity returns to
// 1 after the fill so that the words stay fully white.
void MoveCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    // The accent itself even while disabled for the move: the 60 % is the only fading.
    QColor fill = palette().color(QPalette::Active, QPalette::Highlight);
    if (isDown())
        fill = fill.darker(115);
    painter.setOpacity(moving_ ? 0.6 : 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Half the height as radius gives round ends: 21 px for the 42 px capsule.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setOpacity(1);
    const QFont font = pixelFont(15, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    if (!moving_) {
        painter.drawText(capsule, Qt::AlignCenter, text());
        return;
    }
    // A small white wheel of eight spokes, 8 px before the words.
    const QString words = tr("Moving…");
    constexpr double wheel = 14;
    const double wordsWidth = QFontMetricsF(font).horizontalAdvance(words);
    // Wheel, gap and words are centred as one group. With words 60 px wide the group takes 14 + 8
    // + 60 = 82 px, so in a 360 px capsule it starts at 180 - 41 = 139 and the words at 161.
    const double left = capsule.center().x() - (wheel + 8 + wordsWidth) / 2;
    const QPointF centre(left + wheel / 2, capsule.center().y());
    for (int spoke = 0; spoke < 8; ++spoke) {
        const double angle = spoke * std::numbers::pi / 4;
        QColor ink = Qt::white;
        // Opacity runs from 0.25 to 1 around the wheel. With turn_ at 3, spoke 3 gives 0 and is
        // the faintest, spoke 4 gives 1, and spoke 2 gives 7 and is fully white. Adding 8 keeps
        // the remainder from going negative.
        ink.setAlphaF(0.25 + 0.75 * ((spoke - turn_ + 8) % 8) / 7.0);
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * 3.5, centre + direction * 6.5);
    }
    painter.setPen(Qt::white);
    painter.drawText(QRectF(left + wheel + 8, capsule.top(), wordsWidth + 2, capsule.height()),
        Qt::AlignLeft | Qt::AlignVCenter, words);
}

// ---- Painting tile

OnboardingPaintingTile::OnboardingPaintingTile(
    const PaintedWallpaper& painting, Thumbnail thumbnail, QWidget* parent)
    : QAbstractButton(parent)
    , id_(painting.id)
    , thumbnail_(std::move(thumbnail))
{
    // A thumbnail may be finished after the tile was first painted. The signal is shared by all
    // paintings, so the tile repaints only for its own id; the paint then asks for the picture
    // again.
    connect(&PaintingThumbnails::shared(), &PaintingThumbnails::arrived, this, [this](const QString& id) {
        if (id.toStdString() == id_)
            update();
    });
    setCheckable(true);
    // The page decides what a click means; the button only reports it.
    connect(this, &QAbstractButton::clicked, this, [this](bool) { setChecked(!isChecked()); });
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setToolTip(modelText(painting.name).toHtmlEscaped());
    setAccessibleName(modelText(painting.name));
}

// Paints the picture clipped to rounded corners, then an accent border with a check mark if
// picked, or a faint edge if not.
void OnboardingPaintingTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, 7, 7);
    // The clip is kept to the picture. It must be lifted before the borders, which are drawn just
    // inside the same outline.
    painter.save();
    painter.setClipPath(shape);
    paintCovering(painter, thumbnail_ ? thumbnail_(QString::fromStdString(id_)) : QImage(), box, palette());
    painter.restore();
    const QColor accent = palette().color(QPalette::Highlight);
    if (isChecked()) {
        painter.setPen(QPen(accent, 3));
        // A 3 px pen is centred on its path, so an inset of 1.5 puts its outer edge on the tile's
        // edge, and the radius shrinks with it from 7 to 5.5. The 1 px edge below does the same
        // with 0.5 and 6.5.
        painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 5.5, 5.5);
        // A 16 px square, 4 px from the top and right edges: on a 93 px wide tile it starts at x =
        // 73.
        const QRectF mark(box.right() - 4 - 16, box.top() + 4, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // A white disc 12 px across lies under the mark, so any see-through part of the symbol
        // shows white there and not the painting.
        painter.drawEllipse(mark.adjusted(2, 2, -2, -2));
        painter.drawImage(mark,
            SymbolIcon::image(QStringLiteral("checkmark.circle.fill"), 16, accent, devicePixelRatioF()));
        return;
    }
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.12);
    painter.setPen(QPen(edge, 1));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
}

} // namespace kelvara::app
