#pragma once

#include "view/ribbon_row.h"

#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <functional>

class CustomMenuItem;
class QHBoxLayout;
class QScrollArea;
class RibbonBody;
class RibbonButton;

// The ribbon below the title bar of every window: a strip of four tab headers (Home, Remote,
// Settings, Help) over the button row of the selected tab. Pinned, the row always shows;
// unpinned, a header click shows it for the moment and a button press, a click on the row's
// empty middle or a second click on the same header hides it again. The pinned state is
// stored under "isMenuVisible" and read once per window start.
class MainMenuBar : public QWidget
{
    Q_OBJECT
public:
    enum MenuIndex { none = -1, home = 0, remote = 1, settings = 2, help = 3 };

    // `onToggleViewCount` and `onToggleLayout` are the main page's pane-count cycle and
    // explorer-layout switch.
    MainMenuBar(int viewCount, std::function<void()> onToggleViewCount, std::function<void()> onToggleLayout,
        QWidget *parent = nullptr);

    // Chooses the glyph of the pane-count button.
    void setViewCount(int viewCount);
    int viewCount() const { return m_viewCount; }

    int selectedMenuIndex() const { return m_selectedMenuIndex; }
    QStringList menuTitles() const { return m_menuTitles; }
    bool isMenuVisible() const { return m_isMenuVisible; }
    bool isTemporaryVisible() const { return m_isTemporaryVisible; }
    bool isBodyShown() const { return m_isMenuVisible || m_isTemporaryVisible; }

    void selectMenu(int index);
    void toggleMenuVisibility();

    // The width of `text` on one line at 12 pixels in bold.
    static double calculateTextWidth(const QString &text);
    static QString viewCountGlyph(int viewCount);

    QList<CustomMenuItem *> headers() const { return m_headers; }
    RibbonBody *body() const { return m_body; }
    // The row on show, or the one fading out; null before any tab was selected.
    RibbonRow *currentRow() const { return m_row; }
    // The button of the current row with that object name ("jobManager", "viewCount", …).
    RibbonButton *button(const QString &name) const;
    QToolButton *menuToggleButton() const { return m_pinButton; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadMenuVisibility();
    void saveMenuVisibility(bool value);
    void loadTitles();
    void hideTemporaryMenu();
    // Headers, row and body after a state change.
    void refresh(bool animate = true);
    void rebuildHeaders();
    void updateStripHeight();
    void rebuildRow();
    void updateDynamicGlyphs();

    RibbonRow *buildHomeMenu();
    RibbonRow *buildRemoteMenu();
    RibbonRow *buildSettingsMenu();
    RibbonRow *buildHelpMenu();
    RibbonRow *finishRow(RibbonRow *row);
    RibbonButton *buildMenuButton(const char *name, const QString &glyph, const QString &label,
        std::function<void()> onPressed, bool shouldRotateIcon = false);
    QToolButton *buildMenuToggleButton();
    void updatePinGlyph();

    // The entries shared by several rows.
    void addNewRemote(RibbonRow *row);
    // A button that opens one of the managers or dialogs over this window.
    void addOpener(
        RibbonRow *row, const char *name, const char *glyphName, const QString &label, void (*open)(QWidget *));
    // New Remote, Remote Manager, Mount Manager | Job Manager: the Remote row, and part of Home.
    void addRemoteButtons(RibbonRow *row);
    // Connect Manager, General settings | View count, Layout: the Settings row, and part of Home.
    void addSettingsButtons(RibbonRow *row);
    void addViewCount(RibbonRow *row);
    void addLayout(RibbonRow *row);

    int m_viewCount;
    std::function<void()> m_onToggleViewCount;
    std::function<void()> m_onToggleLayout;

    int m_selectedMenuIndex = home;
    QStringList m_menuTitles;
    bool m_isMenuVisible = true;
    bool m_isTemporaryVisible = false;

    QWidget *m_strip;
    QScrollArea *m_stripScroll;
    QHBoxLayout *m_headerLayout;
    QList<CustomMenuItem *> m_headers;
    RibbonBody *m_body;
    QPointer<RibbonRow> m_row;
    int m_rowIndex = none;
    QPointer<QToolButton> m_pinButton;
};
