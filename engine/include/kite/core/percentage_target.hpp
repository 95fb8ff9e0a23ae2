#pragma once
// Nodes that show a percentage (progress bars, loading bars); the progress actions drive
// them through this interface.

namespace kite {

class PercentageTarget {
  public:
    virtual void setPercentage(float percent) = 0;  // 0 to 100
    virtual float getPercentage() const = 0;

  protected:
    ~PercentageTarget() = default;
};

}  // namespace kite
