#include "AnalysisThread.h"

namespace sv
{

AnalysisThread::AnalysisThread (Work work)
    : thread ([this, w = std::move (work)] {
          verdict = w (stop, inputReleased);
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

void AnalysisThread::waitForInputRelease()
{
    if (! inputReleased.load (std::memory_order_acquire))
        wait();
}

AnalysisThread::Verdict AnalysisThread::take()
{
    return std::move (verdict);
}

} // namespace sv
