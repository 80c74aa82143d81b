// SPDX-License-Identifier: MIT
#pragma once

#include "engine/BlindDates.h"
#include "engine/indicators/Indicators.h"
#include "loop/ReplayWorker.h"
#include "session/SessionFile.h"

#include <QImage>
#include <QMainWindow>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class QAction;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QToolBar;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace korvel::tester {

class Banner;
class ChartSync;
class ChartWidget;
class ChartWindow;
class JournalMarker;
class CurveWidget;
class ResultsPane;
class TradingHotkeys;

// The tester window: replay controls, chart, balance and equity curve, journal and results.
// It shows what the replay worker publishes and hands it the trader's commands; it never
// waits on the link.
class TesterWindow : public QMainWindow
{
    Q_OBJECT

public:
    TesterWindow(ReplayWorker &worker, std::shared_ptr<const std::vector<Bar>> bars, const SymbolSpec &symbol,
        double startBalance, QWidget *parent = nullptr);
    ~TesterWindow() override;

    ChartWidget *chart() const { return m_chart; }
    Banner *banner() const { return m_banner; }
    const TesterSnapshot &snapshot() const { return m_snapshot; } // what the window shows now

    // Saved sessions (TesterWindowSession.cpp): the run this window replays and the file
    // it was resumed from, if any; bringing back a saved session of the same run.
    void setSessionRun(const SessionFile::Session &run, const QString &path);
    void resumeSession(const SessionFile::Session &saved);
    // An unfinished session found in the autosave at the start and kept aside: offered to
    // resume when it replays this window's data, else where it is kept is told.
    void offerPrevious(const SessionKeeper::Previous &previous);
    // The trade journal (TesterWindowJournal.cpp): chart pictures at each trade's entry and
    // exit into `folder` while `on`; the editor of a trade's note and tags; the HTML report.
    void setShotsFolder(const QString &folder, bool on);
    bool shotsOn() const { return m_shotsOn; }
    void editTrade(std::int64_t ticket);
    ResultsPane *results() const { return m_results; }
    // The trading hotkeys (TesterWindowTrade.cpp): installed on this window, and to be
    // installed on every other chart window of the replay.
    TradingHotkeys *hotkeys() const { return m_hotkeys; }

    // More charts of the same replay (TesterWindowCharts.cpp), each a window of its own at a
    // timeframe of its own: View > New chart opens one. They show the same replay, lines,
    // orders and drawings; their line drags trade as the main chart's do.
    // Opens one, at `place` if given (the window's inside, without its frame), and shows it.
    ChartWindow *openChartWindow(std::int64_t timeframe, std::optional<QRect> place = std::nullopt);
    const std::vector<ChartWindow *> &chartWindows() const { return m_chartWindows; }
    ChartSync *chartSync() const { return m_sync; }
    // Window-level actions that act in every chart window while it is active (the replay
    // keys, and whatever else is added here), in those open now and those opened later.
    void addChartWindowActions(const QList<QAction *> &actions);
    // A blind session (TesterWindowBlind.cpp): every time the window shows hides its date by
    // `dates` until the trader reveals them (View > Reveal dates) or the data ends. File >
    // New blind session ends this session and asks for a new blind start once the window
    // has closed.
    void setDates(const BlindDates::Shield &dates);
    bool newBlindSessionAsked() const { return m_newBlindSession; }

protected:
    void closeEvent(QCloseEvent *event) override;
    // The window's place goes into the session as the chart windows' places do.
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls(const SymbolSpec &symbol);
    void refresh();
    void showState(const TesterSnapshot &snapshot);
    void appendJournal(const std::vector<std::string> &lines);
    // The bid, ask, spread and tick count in the status bar.
    void showQuote(const TesterSnapshot &s);
    void exportText(const QString &title, const QString &fileName, const std::string &text);
    void reportLineGeometry();
    void buildSessionControls(QToolBar *bar);
    // The rewind field shows the replay's time until the trader edits it (TesterWindowSession.cpp).
    void followReplayTime(std::int64_t time);
    void buildDrawingControls();
    void openSession();
    void restartSession();
    void saveSession(bool choosePath);
    void sendWindowState();
    void tell(const QString &title, const QString &text);
    void buildJournalControls();
    void buildTradeControls();
    void exportHtmlReport();
    // Pictures of the trades that opened or closed since the last snapshot; none for what a
    // replay (rewind, restart, resume) played again.
    void takeTradeShots(const TesterSnapshot &snapshot);
    // Chart windows (TesterWindowCharts.cpp).
    void buildChartControls();
    void connectChart(ChartWidget *chart);
    void modifyOrderLevel(std::int64_t ticket, bool takeProfit, double price);
    void showInChartWindows(const TesterSnapshot &s);
    std::vector<SessionFile::SavedChart> savedCharts() const;
    SessionFile::SavedPlace savedPlace() const;
    void restoreChartWindows(const std::vector<SessionFile::SavedChart> &charts);
    // Closes every chart window without telling the session, as when the tester quits.
    void closeChartWindows();
    void reportChartWindows(QString &text) const;
    void saveShot(std::int64_t ticket, bool entry, std::int64_t time);
    void writeShot(const QImage &image, const std::string &fileName);
    // A picture of every chart window, with the name of its timeframe ("H4"; the second of
    // one timeframe "H4-2").
    std::vector<std::pair<std::string, QImage>> chartWindowPictures() const;
    void buildBlindControls();
    void askRevealDates();
    void askNewBlindSession();
    // Shows every time by the dates' rule as it stands (hidden or revealed).
    void showDates();
    // The charts' time texts by the dates' rule as it stands (empty: the real dates).
    std::function<QString(std::int64_t, bool)> chartTimeLabel() const;

    ReplayWorker &m_worker;
    std::shared_ptr<const std::vector<Bar>> m_bars;
    int m_digits;
    TesterSnapshot m_snapshot;
    bool m_haveSnapshot = false;

    ChartWidget *m_chart;
    CurveWidget *m_curve;
    ResultsPane *m_results;
    QPlainTextEdit *m_journal;
    QPushButton *m_playButton;
    QPushButton *m_barButton;
    QPushButton *m_tickButton;
    QPushButton *m_jumpButton;
    Banner *m_banner;
    JournalMarker *m_journalMarker;
    QComboBox *m_timeframe;
    QLabel *m_speed;
    QLabel *m_time;
    QLabel *m_quote;
    QLabel *m_spread;
    QLabel *m_tick;
    QLabel *m_state;
    QTimer *m_refresh;
    SessionFile::Session m_run;
    QString m_sessionPath;
    QDateTimeEdit *m_rewindTime = nullptr;
    QPushButton *m_rewindGo = nullptr;
    bool m_rewindTimeEdited = false; // by the trader, since the last Go
    QDoubleSpinBox *m_risk = nullptr;
    SymbolSpec m_symbolSpec;
    QString m_shotsFolder;
    bool m_shotsOn = false;
    std::set<std::int64_t> m_shotEntries; // market orders whose entry is behind us
    std::size_t m_shotExits = 0; // closed trades whose exit is behind us
    ChartSync *m_sync = nullptr;
    std::vector<ChartWindow *> m_chartWindows;
    QList<QAction *> m_chartWindowActions;
    QTimer *m_chartPlaceTimer = nullptr; // tells the session of moved chart windows once they rest
    bool m_closingCharts = false;
    TradingHotkeys *m_hotkeys = nullptr;
    bool m_reportGeometry = false;
    QString m_lastGeometry;
    BlindDates::Shield m_dates;
    std::vector<std::string> m_journalLines; // the journal as written, while dates are hidden
    bool m_newBlindSession = false;
};

} // namespace korvel::tester
