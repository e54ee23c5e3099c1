#include "view/app_theme.h"

#include "view/app_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

void AppThemeNotifier::setTheme(std::uint32_t themeColor, ThemeMode themeMode)
{
    rebuild(themeColor, themeMode, m_platform);
}

void AppThemeNotifier::setPlatformBrightness(Brightness platform)
{
    m_platform = platform;
    rebuild(m_value.themeColor, m_value.themeMode, platform);
}

void AppThemeNotifier::rebuild(std::uint32_t themeColor, ThemeMode themeMode, Brightness platform)
{
    AppTheme next {
        .themeColor = themeColor,
        .themeMode = themeMode,
        .brightness = resolveBrightness(themeMode, platform),
        .light = AppColorScheme::create(themeColor, Brightness::light),
        .dark = AppColorScheme::create(themeColor, Brightness::dark),
    };
    if (next.themeColor == m_value.themeColor && next.themeMode == m_value.themeMode
        && next.brightness == m_value.brightness)
        return;
    m_value = std::move(next);
    Q_EMIT changed();
}

AppThemeNotifier &appThemeProvider()
{
    static AppThemeNotifier *instance = new AppThemeNotifier;
    return *instance;
}

QPalette paletteFor(const AppColorScheme &c)
{
    QPalette p;
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.onBackground);
    p.setColor(QPalette::Base, c.background);
    p.setColor(QPalette::AlternateBase, c.surface);
    p.setColor(QPalette::Text, c.onBackground);
    p.setColor(QPalette::PlaceholderText, c.mutedText);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.textOnSurface);
    p.setColor(QPalette::BrightText, c.onBackground);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.textOnPrimary);
    p.setColor(QPalette::ToolTipBase, c.surface);
    p.setColor(QPalette::ToolTipText, c.textOnSurface);
    p.setColor(QPalette::Link, legibleOn(c.background, c.primary));
    p.setColor(QPalette::LinkVisited, legibleOn(c.background, c.primary));
    // The style draws control outlines in Mid; Dark and Shadow are the bevels of a few controls.
    p.setColor(QPalette::Mid, c.outline);
    p.setColor(QPalette::Dark, c.outline);
    p.setColor(QPalette::Shadow, c.outline);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Mid })
        p.setColor(QPalette::Disabled, role, c.mutedText);
    return p;
}

QPalette paletteOn(const QColor &ground, std::uint32_t themeColor)
{
    const bool light = contrastRatio(ground, Qt::black) >= contrastRatio(ground, Qt::white);
    const AppColorScheme scheme = AppColorScheme::create(themeColor, light ? Brightness::light : Brightness::dark);
    QPalette p = paletteFor(scheme);
    p.setColor(QPalette::Window, ground);
    p.setColor(QPalette::WindowText, readableTextOn(ground, scheme.onBackground));
    p.setColor(QPalette::Mid, legibleOn(ground, scheme.outline));
    p.setColor(QPalette::Disabled, QPalette::WindowText, legibleOn(ground, scheme.mutedText));
    // Fields, lists and trees on a dark panel sit a step darker than it, as the dialog card
    // does around the panel; on a light one they are white.
    if (!light) {
        for (const auto role : { QPalette::Base, QPalette::Button, QPalette::ToolTipBase })
            p.setColor(role, scheme.surface);
        p.setColor(QPalette::AlternateBase, ground);
    }
    return p;
}

void refreshStyledWidgets()
{
    // A widget under a style sheet takes its colours when the sheet is applied and keeps them
    // through a change of the application palette: apply each sheet again.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->styleSheet().isEmpty())
            widget->setStyleSheet(widget->styleSheet());
    }
    for (QWidget *widget : QApplication::allWidgets())
        widget->update();
}

QStringList loadApplicationFonts()
{
    static const QStringList faces {
        QStringLiteral(":/assets/fonts/Poppins-Regular.ttf"),
        QStringLiteral(":/assets/fonts/Poppins-Medium.ttf"),
        QStringLiteral(":/assets/fonts/Poppins-SemiBold.ttf"),
        QStringLiteral(":/assets/fonts/Poppins-Bold.ttf"),
    };
    QStringList families;
    for (const QString &face : faces) {
        const int id = QFontDatabase::addApplicationFont(face);
        if (id < 0)
            continue;
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family))
                families.append(family);
        }
    }
    return families;
}

QStringList applicationFontFamilies(const QString &languageCode)
{
    // Han characters share code points across the four forms; the first CJK family in the
    // list decides which form is drawn.
    QStringList cjk {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC"),
        QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK KR")};
    QString first;
    if (languageCode.startsWith(QLatin1String("ja")))
        first = QStringLiteral("Noto Sans CJK JP");
    else if (languageCode.startsWith(QLatin1String("ko")))
        first = QStringLiteral("Noto Sans CJK KR");
    else if (languageCode == QLatin1String("zh_TW") || languageCode == QLatin1String("zh-TW"))
        first = QStringLiteral("Noto Sans CJK TC");
    if (!first.isEmpty())
        cjk.move(cjk.indexOf(first), 0);
    return QStringList {QStringLiteral("Poppins")} + cjk;
}

void installApplicationTheme(const QString &languageCode)
{
    // Before the palette is replaced, the application palette is still the platform's own.
    static const bool platformDark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    appThemeProvider().setPlatformBrightness(platformDark ? Brightness::dark : Brightness::light);
    loadApplicationFonts();
    QFont font = QApplication::font();
    font.setFamilies(applicationFontFamilies(languageCode));
    QApplication::setFont(font);

    // Fusion draws every control from the palette, on every platform alike; the native styles
    // of Windows and macOS keep their own colours and would ignore the dark theme.
    if (!qobject_cast<AppStyle *>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
    QApplication::setPalette(paletteFor(appThemeProvider().value().colors()));
    static QMetaObject::Connection connection;
    QObject::disconnect(connection);
    connection = QObject::connect(&appThemeProvider(), &AppThemeNotifier::changed, qApp, [] {
        animatePaletteTo(paletteFor(appThemeProvider().value().colors()));
    });
}

QPalette interpolatePalette(const QPalette &from, const QPalette &to, qreal t)
{
    t = qBound(0.0, t, 1.0);
    const auto mix = [t](const QColor &a, const QColor &b) {
        const QColor x = a.toRgb();
        const QColor y = b.toRgb();
        return QColor::fromRgbF(float(x.redF() + (y.redF() - x.redF()) * t),
                                float(x.greenF() + (y.greenF() - x.greenF()) * t),
                                float(x.blueF() + (y.blueF() - x.blueF()) * t),
                                float(x.alphaF() + (y.alphaF() - x.alphaF()) * t));
    };
    QPalette result = to;
    for (int group = 0; group < int(QPalette::NColorGroups); ++group) {
        const auto g = QPalette::ColorGroup(group);
        for (int role = 0; role < int(QPalette::NColorRoles); ++role) {
            const auto r = QPalette::ColorRole(role);
            result.setColor(g, r, mix(from.color(g, r), to.color(g, r)));
        }
    }
    return result;
}

void animatePaletteTo(const QPalette &target)
{
    // One animation at a time: a second change starts from wherever the first had got to.
    static QPointer<QVariantAnimation> running;
    if (running)
        running->stop();
    const QPalette start = QApplication::palette();
    auto *animation = new QVariantAnimation(qApp);
    animation->setDuration(int(kThemeAnimationDuration.count()));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation, [start, target](const QVariant &value) {
        QApplication::setPalette(interpolatePalette(start, target, value.toReal()));
    });
    // A stopped animation leaves the palette to the one that stopped it.
    QObject::connect(animation, &QAbstractAnimation::finished, qApp, [target] {
        QApplication::setPalette(target);
        refreshStyledWidgets();
    });
    running = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
