# Nearly every unit includes the same Qt, QCoro and standard headers: after the
# preprocessor each one is 75,000 to 150,000 lines, of which the unit's own code is a few
# hundred. Each library parses them once into a precompiled header; the tests and
# benchmarks reuse those of the support library they link. Only headers from outside the
# tree belong here, so that an edit of our own headers rebuilds no precompiled header.
# Not the JSON library: each unit that includes it instantiates its parser, which a
# precompiled header cannot hold, and most units need only util/json_fwd.h.
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them, which shows a file that
# compiles only because a precompiled header brought in what it uses.
#
# ccache caches no unit that uses a precompiled header (unless its sloppiness is set for
# them), and a warm cache beats the header: a build through ccache goes without, unless
# told otherwise.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND NOT DEFINED CMAKE_DISABLE_PRECOMPILE_HEADERS)
  message(STATUS "Compiling through ccache: no precompiled headers")
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()
set(TARNWICK_CORE_PRECOMPILED_HEADERS
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QObject> <QPointer> <QProcess> <QRegularExpression> <QSet> <QSettings> <QString>
  <QStringList> <QTimer> <QUrl> <QVariant>
  <QCoroTask> <QCoroSignal> <QCoroTimer>
  <algorithm> <array> <chrono> <functional> <memory> <optional> <stdexcept> <utility> <vector>)

set(TARNWICK_VIEW_PRECOMPILED_HEADERS ${TARNWICK_CORE_PRECOMPILED_HEADERS}
  <QAction> <QApplication> <QCheckBox> <QColor> <QComboBox> <QEvent> <QFrame> <QHBoxLayout>
  <QHeaderView> <QIcon> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QPainter>
  <QPainterPath> <QPixmap> <QPushButton> <QScrollArea> <QScrollBar> <QStackedWidget> <QStyle>
  <QStyledItemDelegate> <QTableView> <QToolButton> <QTreeView> <QVBoxLayout> <QWidget>)

# Most tests build requests and read answers, so theirs holds the JSON library too.
set(TARNWICK_TEST_PRECOMPILED_HEADERS
  <QElapsedTimer> <QSignalSpy> <QTcpServer> <QTcpSocket> <QTemporaryDir> <QTest>
  <nlohmann/json.hpp>)

# A program of one source includes its moc output itself ("tst_x.moc"), which leaves the
# moc unit of its target empty; loading a precompiled header into it would cost about two
# seconds for nothing.
function(tarnwick_skip_precompiled_header_in_moc_unit target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
