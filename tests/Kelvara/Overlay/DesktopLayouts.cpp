/*
 * Puts a panel and xterms on a test desktop, then reads back where windows lie and how the
 * screen's pixels changed. The panel and the xterms run as child processes that their objects own
 * and stop. Window lists, struts and frame extents come from xprop through one parser, so a
 * missing property turns into an empty list that each reader handles in its own way. The panel's
 * start relies on the same reading: it counts as up once a strut along the top appears. The
 * picture functions compare two screenshots inside a box and look at nothing outside either
 * picture.
 */
#include "tests/Kelvara/Overlay/DesktopLayouts.hpp"

#include "tests/Desktop/PrivateSessionBus.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <cstdlib>

namespace kelvara::app::testing {

namespace {

constexpr int startWait = 30000; // ms: generous, the machine may be busy

// The numbers of a window's property as xprop prints them ("NAME(TYPE) = 1, 2, 3"); empty when unset.
std::vector<long> cardinals(const QString& window, const char* property)
{
    const QString out = OverlayDesktop::run(QStringLiteral("xprop"),
        window.isEmpty() ? QStringList { QStringLiteral("-root"), QString::fromLatin1(property) }
                         : QStringList { QStringLiteral("-id"), window, QString::fromLatin1(property) });
    // Numbers read "NAME(CARDINAL) = 0, 0, 30"; window lists "NAME(WINDOW): window id # 0x400008, 0x…".
    const qsizetype start = std::max(out.indexOf(QLatin1Char('=')), out.indexOf(QLatin1Char('#')));
    std::vector<long> numbers;
    // indexOf gives -1 for a mark that is not there, so the larger of the two is the mark that was
    // printed. An unset property prints neither, and the list stays empty.
    if (start < 0)
        return numbers;
    const QString values = out.mid(start + 1);
    for (const QString& each : values.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Base 0 reads both the plain 30 of a strut and the 0x400008 of a window id.
        const long value = each.trimmed().toLong(&ok, 0);
        if (ok)
            numbers.push_back(value);
    }
    return numbers;
}

// A panel across the top, 30 px high, that keeps its strip free, with the windows' buttons and a clock.
void writeTint2Settings(const QString& file)
{
    // The strut_policy line matters to TopPanel::start(), which waits for the strip this makes the
    // panel keep free.
    QFile tint2(file);
    if (tint2.open(QIODevice::WriteOnly))
        tint2.write("panel_items = TC\npanel_position = top center horizontal\npanel_size = 100% 30\n"
                    "strut_policy = follow_size\npanel_layer = top\nwm_menu = 0\npanel_dock = 0\n"
                    "time1_format = %H:%M\n");
}

} // namespace

// Defined here, not in the header, because the header only declares PrivateSessionBus and the
// unique_ptr to it needs the whole type.
TopPanel::TopPanel() = default;

TopPanel::~TopPanel()
{
    // This runs before the members are destroyed, so the panel stops while its bus and its home
    // folder still exist.
    kelvara::testing::stopProcess(panel_);
}

QString TopPanel::start(const OverlayDesktop& desktop, WindowManager manager)
{
    if (!home_.isValid())
        return QStringLiteral("no temporary folder");
    QProcessEnvironment environment = desktop.environment();
    QStringList command;
    if (manager == WindowManager::xfwm4) {
        // A home of its own, empty, and a bus of its own: the settings daemon it starts there reads
        // nothing the desktop's own programs were given.
        for (const char* folder : { "config", "cache", "data" })
            QDir().mkpath(home_.filePath(QString::fromLatin1(folder)));
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        // The bus is built from this environment, so the home and XDG folders have to be set
        // before it. Its address can be added only afterwards, for the panel itself.
        bus_ = std::make_unique<kelvara::testing::PrivateSessionBus>(environment);
        if (!bus_->available())
            return bus_->whyNot();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
        command = { QStringLiteral("xfce4-panel"), QStringLiteral("--disable-wm-check") };
    } else {
        writeTint2Settings(home_.filePath(QStringLiteral("tint2rc")));
        command
            = { QStringLiteral("tint2"), QStringLiteral("-c"), home_.filePath(QStringLiteral("tint2rc")) };
    }
    program_ = command[0];
    // Asked before the start, so that a missing program is named as such and not reported as one
    // that failed to start.
    if (!OverlayDesktop::hasTool(program_))
        return program_ + QStringLiteral(" is not installed");
    panel_ = std::make_unique<QProcess>();
    panel_->setProcessEnvironment(environment);
    panel_->setProcessChannelMode(QProcess::MergedChannels);
    // The output goes to a file in the temporary home so that the message below can quote its end.
    panel_->setStandardOutputFile(home_.filePath(QStringLiteral("panel.log")));
    panel_->start(program_, command.mid(1));
    if (!panel_->waitForStarted(5000))
        return program_ + QStringLiteral(" did not start");
    // A running process is not yet a panel in place. topStrut() goes through the manager's client
    // list, so this also waits until the manager has listed the panel's window.
    if (!OverlayDesktop::processEventsUntil([] { return topStrut() > 0; }, startWait)) {
        QFile log(home_.filePath(QStringLiteral("panel.log")));
        log.open(QIODevice::ReadOnly);
        return program_ + QStringLiteral(" kept no strip along the top free; it said: ")
            + QString::fromLocal8Bit(log.readAll().right(600));
    }
    return {};
}

TextXterms::~TextXterms()
{
    for (std::unique_ptr<QProcess>& each : processes_)
        kelvara::testing::stopProcess(each);
}

unsigned long TextXterms::open(const OverlayDesktop& desktop, const QString& geometry, const QString& title)
{
    auto xterm = std::make_unique<QProcess>();
    xterm->setProcessEnvironment(desktop.environment());
    xterm->setProcessChannelMode(QProcess::MergedChannels);
    xterm->setStandardOutputFile(QProcess::nullDevice());
    // After the six lines the shell is replaced by sleep, which keeps the window open for an hour
    // without printing anything that would spoil a comparison of screenshots.
    xterm->start(QStringLiteral("xterm"),
        { QStringLiteral("-geometry"), geometry, QStringLiteral("-T"), title, QStringLiteral("-bg"),
            QStringLiteral("gray30"), QStringLiteral("-fg"), QStringLiteral("white"), QStringLiteral("-e"),
            QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral(
                "for line in 1 2 3 4 5 6; do echo \"$line: The quick brown fox jumps over the lazy "
                "dog, 0123456789.\"; done; exec sleep 3600") });
    if (!xterm->waitForStarted(5000))
        return 0;
    // Kept before the window is looked for, so the destructor stops the process even when no
    // framed window turns up.
    processes_.push_back(std::move(xterm));
    unsigned long id = 0;
    const bool framed = OverlayDesktop::processEventsUntil(
        [&] {
            const QString out = OverlayDesktop::run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--name"),
                    QStringLiteral("^") + title + QStringLiteral("$") });
            // The first match is taken, so titles must differ between the xterms open at one time.
            // No match yet gives an empty text, hence 0, and the search is repeated.
            id = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULong();
            return id != 0 && desktop.isFramed(id);
        },
        startWait);
    // The id may be set although the wait ran out before the manager framed the window; that
    // counts as a failure too.
    return framed ? id : 0;
}

int topStrut()
{
    int top = 0;
    for (const long window : cardinals({}, "_NET_CLIENT_LIST")) {
        const std::vector<long> strut = cardinals(QString::number(window), "_NET_WM_STRUT_PARTIAL");
        // The property lists left, right, top, bottom and then the ranges, so "0, 0, 30, 0, …"
        // gives 30. Windows without a strut give an empty list and are passed over. Struts are
        // measured from the screen's edge, so the largest counts, not the sum.
        if (strut.size() >= 4)
            top = std::max(top, static_cast<int>(strut[2]));
    }
    return top;
}

QRect visibleFrame(unsigned long window)
{
    const platform::DesktopRect client = OverlayDesktop::clientFrame(window);
    std::vector<long> extents = cardinals(QString::number(window), "_NET_FRAME_EXTENTS");
    // The extents come as left, right, top, bottom. A client of 430x160 at 260,114 with extents 1,
    // 1, 24, 1 gives a frame of 432x185 at 259,90. Without the property the four zeros leave the
    // client area as it is.
    extents.resize(4, 0);
    return QRect(static_cast<int>(client.x - extents[0]), static_cast<int>(client.y - extents[2]),
        static_cast<int>(client.width + extents[0] + extents[1]),
        static_cast<int>(client.height + extents[2] + extents[3]));
}

QPoint rootPlace(unsigned long window)
{
    const platform::DesktopRect placed = OverlayDesktop::clientFrame(window);
    return QPoint(static_cast<int>(placed.x), static_cast<int>(placed.y));
}

std::vector<unsigned long> clientStacking()
{
    std::vector<unsigned long> order;
    // The order is kept as listed, since callers search upwards from one window to find those
    // above it.
    for (const long window : cardinals({}, "_NET_CLIENT_LIST_STACKING"))
        order.push_back(static_cast<unsigned long>(window));
    return order;
}

namespace {

// The share of the pixels in `box` (within both pictures) for which `differ` holds.
double shareWhere(const QImage& before, const QImage& after, const QRect& box, bool (*differ)(QRgb, QRgb))
{
    const QRect inside = box & before.rect() & after.rect();
    // An empty overlap would divide by zero below; it counts as no change at all.
    if (inside.isEmpty())
        return 0;
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (differ(before.pixel(x, y), after.pixel(x, y)))
                ++count;
    return static_cast<double>(count) / (inside.width() * inside.height());
}

} // namespace

double changedShare(const QImage& before, const QImage& after, const QRect& box)
{
    // The three channels' differences are added first: 16 in each makes 48 and does not count, 17,
    // 16 and 16 make 49 and do.
    return shareWhere(before, after, box, [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
            > 48;
    });
}

double meanDifference(const QImage& before, const QImage& after, const QRect& box)
{
    const QRect inside = box & before.rect() & after.rect();
    if (inside.isEmpty())
        return 0;
    double sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            // Small shifts count here, unlike in changedShare(): a box whose pixels all moved by 3
            // in each channel gives 9, though none of them passes the limit of 48.
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (inside.width() * inside.height());
}

} // namespace kelvara::app::testing
