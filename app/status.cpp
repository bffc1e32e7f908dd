// The status column's refresh, which also runs the frame.
#include "app/form.h"

namespace v6 {

void Form1::UpdateStatus() {
  if (c.start_box->visible) return;
}

}  // namespace v6
