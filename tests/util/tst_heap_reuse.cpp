// Memory a big listing frees is kept for the next one: the second of two listings of the
// same size does not fault its pages in again.
#include "util/heap_reuse.h"

#include <QTest>

#include <cstring>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace
{

long minorFaults()
{
#ifdef Q_OS_LINUX
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
#else
    return 0;
#endif
}

// Faults while a block of `bytes` is made, written through and freed.
long faultsOfABlock(std::size_t bytes)
{
    const long before = minorFaults();
    {
        std::unique_ptr<char[]> block(new char[bytes]);
        std::memset(block.get(), 1, bytes);
        // The writes count as read, so the compiler keeps them and the block.
#if defined(__GNUC__)
        asm volatile("" : : "r"(block.get()) : "memory");
#endif
    }
    return minorFaults() - before;
}

} // namespace

class TestHeapReuse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freedMemoryServesTheNextListing();
};

void TestHeapReuse::freedMemoryServesTheNextListing()
{
#if !defined(Q_OS_LINUX)
    QSKIP("Page faults are counted on Linux only");
#endif
    heapReuse::keepFreedMemory();
    constexpr std::size_t kBlock = 16 * 1024 * 1024; // the size of a 100,000-entry listing's arrays
    const long first = faultsOfABlock(kBlock);
    QVERIFY2(first > 1000, qPrintable(QString::number(first))); // 4,096 pages, faulted in once
    const long second = faultsOfABlock(kBlock);
    QVERIFY2(second < 100, qPrintable(QStringLiteral("%1 faults the second time").arg(second)));

    // Given back on request: the next block faults again.
    heapReuse::returnFreedMemory();
    const long afterReturn = faultsOfABlock(kBlock);
    QVERIFY2(afterReturn > 1000, qPrintable(QString::number(afterReturn)));
}

QTEST_GUILESS_MAIN(TestHeapReuse)
#include "tst_heap_reuse.moc"
