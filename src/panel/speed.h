#pragma once
// The speed box's range, 1 (slowest) to 20 (fastest), with the tolerance the
// speed handler allows: a speed within 1e-7 of the range stays as typed.
namespace panel {

inline bool SpeedAboveRange(double speed) { return speed - 20.0 > 1e-7; }
inline bool SpeedBelowRange(double speed) { return !(speed - 1.0 >= -1e-7); }

// The speed the handler would leave in the box for this number.
inline double SpeedInRange(double speed)
{
    if (SpeedAboveRange(speed))
        return 20.0;
    if (SpeedBelowRange(speed))
        return 1.0;
    return speed;
}

} // namespace panel
