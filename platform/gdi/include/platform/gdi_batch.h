// A thread that makes many GDI calls in a row (a map redraw selects a pen,
// draws a polyline and puts the pen back for every street) can take the
// GDI's lock once for all of them. Kept out of gdi.h, which nearly every
// file includes.
#pragma once

namespace platform::gdi {

// Holds the GDI's lock on the calling thread for the life of the batch: the
// calls the thread makes meanwhile do not take it one by one. Batches nest.
// Every other thread's GDI calls wait until the batch ends, so keep it short
// (a map tile's features), and never wait inside it for anything that
// another thread may hold while it calls the GDI: let the batch go around
// such a wait with a BatchPause. A batch ends on the thread that began it,
// and not while a pause of that thread lasts.
class DrawingBatch {
 public:
  DrawingBatch();
  ~DrawingBatch();
  DrawingBatch(const DrawingBatch&) = delete;
  DrawingBatch& operator=(const DrawingBatch&) = delete;
};

// Lets the calling thread's batches go for the life of the pause (a call
// out to code that may wait on other threads) and takes them back after.
// Nothing when the thread holds none.
class BatchPause {
 public:
  BatchPause();
  ~BatchPause();
  BatchPause(const BatchPause&) = delete;
  BatchPause& operator=(const BatchPause&) = delete;

 private:
  int held_;
};

}  // namespace platform::gdi
