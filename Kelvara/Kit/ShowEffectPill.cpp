/*
 * Draws a pill that is either a button or a label, depending on whether the settings are on with
 * this effect. That answer is not stored: text, symbol, padding, painting and accessible role ask
 * the settings for it. A click writes to the settings, their change signals run refresh, and
 * refresh renews text, focus and mouse handling before it asks for a new layout and paint. A
 * separate accessible interface, registered with the first pill, reports the same state to
 * assistive tools.
 */
#include "Kelvara/Kit/ShowEffectPill.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"
#include "Kelvara/Kit/ValueText.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace kelvara::app {

namespace {

// sizeHint reserves these 13 + 5 = 18 pixels and paintEvent advances the text by the same amount;
// the two must stay in step or the text no longer fits.
constexpr int symbolSize = 13;
constexpr int symbolGap = 5;

// Assistive tools meet a button while the pill offers the effect and plain text once it shows.
class PillAccessible final : public QAccessibleWidget {
public:
    explicit PillAccessible(ShowEffectPill* pill)
        : QAccessibleWidget(pill, QAccessible::Button)
    {
    }
    QAccessible::Role role() const override
    {
        return pill().isShowingNow() ? QAccessible::StaticText : QAccessible::Button;
    }
    QStringList actionNames() const override
    {
        return pill().isShowingNow() ? QStringList() : QStringList { pressAction() };
    }
    // Repeats the check of actionNames, since a tool may still hold the press action from before
    // the state changed. The press goes through click(), so it takes the same path as the mouse.
    void doAction(const QString& name) override
    {
        if (name == pressAction() && !pill().isShowingNow())
            pill().click();
    }

private:
    ShowEffectPill& pill() const { return *static_cast<ShowEffectPill*>(widget()); }
};

// Qt offers objects of other classes here too; null lets it go on to its other factories. The name
// check is what makes the cast valid.
QAccessibleInterface* pillAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(ShowEffectPill::staticMetaObject.className()))
        return new PillAccessible(static_cast<ShowEffectPill*>(object));
    return nullptr;
}

} // namespace

ShowEffectPill::ShowEffectPill(WeatherEffect effect, Settings& settings, QWidget* parent)
    : QAbstractButton(parent)
    , effect_(effect)
    , settings_(settings)
{
    // The static's initialiser runs once per process, so further pills do not install the factory
    // again.
    static const bool accessible = [] {
        QAccessible::installFactory(pillAccessible);
        return true;
    }();
    (void)accessible;
    setFont(pixelFont(12, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The order matters: turning the weather on first would leave it on with the previous
        // effect until the second call. Each call may trigger refresh, which can run repeatedly
        // because it derives everything afresh.
        settings_.setEffect(effect_);
        settings_.setIsOn(true);
    });
    connect(&settings_, &Settings::isOnChanged, this, &ShowEffectPill::refresh);
    connect(&settings_, &Settings::effectChanged, this, &ShowEffectPill::refresh);
    refresh();
}

bool ShowEffectPill::isShowingNow() const
{
    return settings_.isOn() && settings_.effect() == effect_;
}

void ShowEffectPill::refresh()
{
    const QString title = effectTitle(effect_);
    // Showing, it is a label: no focus, no press, clicks pass to the banner under it.
    const bool showing = isShowingNow();
    if (showing) {
        setText(QStringLiteral("Showing now"));
        setToolTip(QString());
    } else {
        setText(QStringLiteral("Show %1").arg(title));
        setToolTip(QStringLiteral("Switch to %1 now").arg(title.toLower()).toHtmlEscaped());
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, showing);
    setFocusPolicy(showing ? Qt::NoFocus : Qt::StrongFocus);
    // Changing the policy does not take away focus the pill already has, for instance after it was
    // pressed from the keyboard.
    if (showing && hasFocus())
        clearFocus();
    setCursor(showing ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setAccessibleName(text());
    // Text and padding differ between the two states and the size policy is fixed, so the layout
    // has to read sizeHint again.
    updateGeometry();
    update();
}

QString ShowEffectPill::symbol() const
{
    return isShowingNow() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("play.fill");
}

QMargins ShowEffectPill::padding() const
{
    return isShowingNow() ? QMargins(12, 6, 12, 6) : QMargins(14, 7, 14, 7);
}

// With text 60 wide and 15 high, the offering pill is 60 + 18 + 28 = 106 by 15 + 14 = 29 pixels,
// or 88 wide without the symbol.
QSize ShowEffectPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    // Without the symbols the pill is plain text.
    if (SymbolIcon::available(symbol()))
        width += symbolSize + symbolGap;
    const QMargins pad = padding();
    return { width + pad.left() + pad.right(),
        qMax(metrics.height(), symbolSize) + pad.top() + pad.bottom() };
}

void ShowEffectPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool showing = isShowingNow();
    // Leaves a pixel at each side and two below for the shadow: a 106 by 29 widget gets a 104 by
    // 27 capsule with radius 13.5.
    const QRectF capsule = QRectF(rect()).adjusted(1, 0, -1, -2);
    const qreal radius = capsule.height() / 2;
    if (!showing) {
        // A soft shadow one pixel down.
        for (int ring = 3; ring >= 1; --ring) {
            QPainterPath shadow;
            const QRectF spread
                = capsule.translated(0, 1).adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0);
            shadow.addRoundedRect(spread, spread.height() / 2, spread.height() / 2);
            painter.fillPath(shadow, QColor(0, 0, 0, 22));
        }
    }
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    QColor fill = showing ? namedColour(NamedColour::green) : QColor(Qt::white);
    fill.setAlphaF(showing ? 0.85f : (isDown() ? 0.8f : 0.92f));
    painter.fillPath(path, fill);

    const QColor ink = showing ? QColor(Qt::white) : QColor(Qt::black);
    const QMargins pad = padding();
    // The -1 cancels the capsule's own inset, so the content starts at the padding sizeHint
    // counted: 1 + 14 - 1 = 14.
    qreal x = capsule.left() + pad.left() - 1;
    if (SymbolIcon::available(symbol())) {
        const QImage image = SymbolIcon::image(symbol(), symbolSize, ink, devicePixelRatioF());
        painter.drawImage(QRectF(x, capsule.center().y() - symbolSize / 2.0, symbolSize, symbolSize), image);
        x += symbolSize + symbolGap;
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(x, capsule.top(), capsule.right() - x, capsule.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace kelvara::app
