#include "AnalysisThread.h"

#include <sys/resource.h>

namespace sv
{
namespace
{
// How much the analysis defers to the host's threads at normal priority (its message
// thread above all) when they compete for a core: nice 10 weighs about a tenth of nice 0.
constexpr int analysisNiceness = 10;
} // namespace

AnalysisThread::AnalysisThread (Work work)
    : thread ([this, w = std::move (work)] {
          // On Linux the niceness is the calling thread's own; failing to set it changes nothing else.
          setpriority (PRIO_PROCESS, 0, analysisNiceness);
          verdict = w (stop);
          done.store (true, std::memory_order_release);
      })
{
}

AnalysisThread::~AnalysisThread()
{
    abandon();
    if (! thread.joinable())
        return;
    if (isDone())
        thread.detach(); // after setting done the thread touches nothing of this object
    else
        thread.join();
}

void AnalysisThread::wait()
{
    if (thread.joinable())
        thread.join();
}

AnalysisThread::Verdict AnalysisThread::take()
{
    return std::move (verdict);
}

} // namespace sv
