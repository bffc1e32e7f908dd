// What the world asks of the window around it while a frame runs: the immediate repaint
// of the stage zoom, modal messages, the LV-bonus gauge's maximum and the end of a run.
// The default does nothing, which is what a test's bare world gets.
#pragma once

#include <cstdint>
#include <string>

namespace v6 {

class Shell {
 public:
  virtual ~Shell() = default;
  // Show the visible field now, in the middle of a frame.
  virtual void Repaint() {}
  // A modal message with an OK button; timer ticks go on while it is open.
  virtual void ShowMessage(const std::string& /*text*/) {}
  // The status column's LV-bonus gauge takes a new maximum (a level-up or a blue bomb).
  virtual void SetLvBonusGaugeMax(int32_t /*max*/) {}
  // The run has ended (game over, or the last stage cleared): its records are kept now,
  // so that nothing of it is lost if the program does not close in order.
  virtual void RunEnded() {}
};

}  // namespace v6
