// SPDX-License-Identifier: MIT
#include "gui/widgets/SpeedKnob.h"
#include "core/rules/KnobRules.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Sends synthetic mouse and wheel events to a real knob widget, then checks the position it
// reaches, the signals it emits and the pixels it paints. GoogleTest builds a fresh fixture, and
// so a fresh knob, for every test; the cases count on it starting at 5 in a range of 1 to 7.
// Pointer offsets are measured from the knob's centre and turned into widget coordinates in one
// place. Delivery is synchronous through sendEvent, so the knob's handlers have finished when a
// helper returns and the checks need no event loop. Signals are observed by spies or by lambdas,
// some of which call back into the knob.
class SpeedKnobTest : public ::testing::Test
{
protected:
    // The knob is sized but not shown. Offsets such as 20 pixels from the centre must land on the
    // dial at this size.
    SpeedKnobTest() { knob.resize(98, 96); }

    // Qt separates the button that caused the event from the buttons held after it. A release
    // therefore passes NoButton as the held set, and a move passes NoButton as the cause.
    void mouse(QEvent::Type type, QPointF offset, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at = knob.knobCentre() + offset;
        QMouseEvent event(type, at, knob.mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(&knob, &event);
    }
    void press(QPointF offset, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, offset, button, button);
    }
    void drag(QPointF offset) { mouse(QEvent::MouseMove, offset, Qt::NoButton, Qt::LeftButton); }
    // Fills just the angle delta and leaves the pixel delta null, as a classic notched wheel does;
    // 120 is one notch in Qt's units.
    void wheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at = knob.knobCentre();
        QWheelEvent event(
            at, knob.mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&knob, &event);
    }

    SpeedKnob knob;
};

TEST_F(SpeedKnobTest, SetPositionClampsAndSignalsOnlyRealChanges)
{
    QSignalSpy changed(&knob, &SpeedKnob::changed);
    // The steps share one knob, so each result depends on the position before it. Setting 10 from
    // 6 clamps to 7 and signals; setting 12 then clamps to the same 7 and stays silent.
    const struct
    {
        double set, position;
        bool signalled;
    } steps[] = { { 5, 5, false }, { 6, 6, true }, { 10, 7, true }, { 12, 7, false }, { -3, 1, true },
        { 0.5, 1, false }, { 2.25, 2.25, true } };
    for (const auto &step : steps) {
        // Emptied before each step so the count covers that step alone.
        changed.clear();
        knob.setPosition(step.set);
        EXPECT_EQ(knob.position(), step.position) << step.set;
        EXPECT_EQ(changed.count(), step.signalled ? 1 : 0) << step.set;
    }
}

TEST_F(SpeedKnobTest, RoundingReceiverSettlesOnAWholePosition)
{
    std::vector<double> seen;
    // This receiver re-enters the knob from its own signal. Setting 2.5 signals, the receiver sets
    // 2 and causes a nested signal, and rounding 2 gives 2 again. That last call changes nothing,
    // so no signal follows and the recursion ends.
    QObject::connect(&knob, &SpeedKnob::changed, [&] {
        seen.push_back(knob.position());
        knob.setPosition(roundHalfToEven(knob.position()));
    });
    knob.setPosition(2.5);
    EXPECT_EQ(knob.position(), 2);
    EXPECT_EQ(seen, (std::vector<double> { 2.5, 2 }));
}

TEST_F(SpeedKnobTest, RangeChangePullsThePositionIn)
{
    QSignalSpy changed(&knob, &SpeedKnob::changed);
    // The knob stands at 5, above the new limit, so shrinking the range moves it to 4 and counts
    // as one change.
    knob.setMax(4);
    EXPECT_EQ(knob.position(), 4);
    EXPECT_EQ(changed.count(), 1);
    knob.setMin(4.5); // a range set the wrong way round must not break the clamp
    // With min 4.5 above max 4, no position can satisfy both limits. The position is expected to
    // stay at 4.
    EXPECT_EQ(knob.position(), 4);
}

TEST_F(SpeedKnobTest, DragFollowsThePointerAngleContinuously)
{
    std::vector<double> seen;
    QObject::connect(&knob, &SpeedKnob::changed, [&] { seen.push_back(knob.position()); });
    QSignalSpy released(&knob, &SpeedKnob::mouseUp);

    // The press already turns the knob: it moves from 5 to 1, which is the first recorded value.
    press({ -20, 0 }); // nine o'clock: min
    // 20 / sqrt(2) on both axes keeps the pointer 20 pixels from the centre, so just the angle
    // changes. That angle is 45 of the 180 degrees between min and max, giving 1 + 6 * 45 / 180 =
    // 2.5.
    const double diagonal = 20 / std::numbers::sqrt2;
    drag({ -diagonal, -diagonal }); // half way to the top
    drag({ 0, -20 }); // top: middle of the range
    drag({ 20, 0 }); // three o'clock: max
    drag({ 15, 15 }); // below the centre on the max side: stays at max
    drag({ -15, 15 }); // below on the min side: min
    mouse(QEvent::MouseButtonRelease, { -15, 15 }, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);

    // Six pointer positions give five values, because the point at (15, 15) leaves the knob at 7
    // and a position that does not change is not signalled.
    ASSERT_EQ(seen.size(), 5u);
    const double expected[] = { 1, 2.5, 4, 7, 1 };
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-9) << i;
    // In the spy, the first index picks the emission and the second its argument: the button, then
    // the modifiers.
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_EQ(released.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::ControlModifier);

    // After the release, moving the pointer turns nothing.
    mouse(QEvent::MouseMove, { 20, 0 }, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(knob.position(), 1);
}

TEST_F(SpeedKnobTest, PressesThatTurnNothing)
{
    QSignalSpy changed(&knob, &SpeedKnob::changed);
    press({ 0.5, 0.5 }); // on the centre the pointer names no angle
    mouse(QEvent::MouseButtonRelease, { 0.5, 0.5 }, Qt::LeftButton, Qt::NoButton);
    // A right press must not begin a turn. The move after it reports the left button as held and
    // would take the knob to max if a turn were under way.
    press({ 20, 0 }, Qt::RightButton);
    drag({ 20, 0 });
    EXPECT_EQ(changed.count(), 0);

    // Created after the first release, so that one cannot be counted here. The right button's
    // release is still reported, even though its press turned nothing.
    QSignalSpy released(&knob, &SpeedKnob::mouseUp);
    mouse(QEvent::MouseButtonRelease, { 20, 0 }, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(released.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    EXPECT_EQ(knob.position(), 5);
}

TEST_F(SpeedKnobTest, WheelHandledByReceiverStopsTheKnobsOwnStep)
{
    int lastDelta = 0;
    Qt::KeyboardModifiers lastModifiers;
    // The receiver reports through the pointer that it dealt with the wheel. It steps by a whole
    // position and in the opposite direction to the knob's own step, so the two cannot be
    // confused.
    QObject::connect(&knob, &SpeedKnob::mouseWheel, [&](int delta, Qt::KeyboardModifiers modifiers, bool *handled) {
        lastDelta = delta;
        lastModifiers = modifiers;
        knob.setPosition(delta > 0 ? knob.position() - 1 : knob.position() + 1);
        *handled = true;
    });
    wheel({ 0, 120 }, Qt::ControlModifier);
    EXPECT_EQ(lastDelta, 120);
    EXPECT_EQ(lastModifiers, Qt::ControlModifier);
    // 5 - 1 = 4. Had the knob added its own quarter step as well, the result would be 4.25.
    EXPECT_EQ(knob.position(), 4);
    wheel({ 0, -120 });
    EXPECT_EQ(knob.position(), 5);
}

TEST_F(SpeedKnobTest, UnhandledWheelTakesOneShortTickAndEmptyTurnsAreIgnored)
{
    QSignalSpy wheels(&knob, &SpeedKnob::mouseWheel);
    wheel({ 0, 120 });
    EXPECT_DOUBLE_EQ(knob.position(), 5.25);
    // Two notches back from 5.25 pass through 5 and end at 4.75.
    wheel({ 0, -120 });
    wheel({ 0, -120 });
    EXPECT_DOUBLE_EQ(knob.position(), 4.75);
    wheel({ -120, 0 }); // a sideways wheel counts by its own axis
    EXPECT_DOUBLE_EQ(knob.position(), 4.5);
    EXPECT_EQ(wheels.count(), 4);

    // A turn of zero on both axes must neither move the knob nor reach the receivers, so the count
    // stays at 4.
    wheel({ 0, 0 });
    EXPECT_EQ(wheels.count(), 4);
    EXPECT_DOUBLE_EQ(knob.position(), 4.5);
}

// The painted pointer mark turns with the position: sample half-way out from the
// centre in the position's direction and in the opposite one.
TEST_F(SpeedKnobTest, FacePointerFollowsThePosition)
{
    // Tests for a band of yellow to orange tones instead of one exact colour.
    const auto isPointer = [](QColor c) { return c.red() > 200 && c.green() > 120 && c.blue() < 100; };
    for (QSize size : { QSize(98, 96), QSize(133, 105) }) {
        knob.resize(size);
        const double radius = knob.faceRadius();
        // The samples lie half a radius from the centre; on a tiny face the two points would fall
        // almost together and prove nothing.
        ASSERT_GT(radius, 10);
        const QPointF centre = knob.knobCentre();
        EXPECT_LE(centre.y() + radius, size.height());
        for (double position : { 1.0, 4.0, 7.0 }) {
            knob.setPosition(position);
            const QImage image = knob.grab().toImage();
            // The limits 900 and 2700 are tenths of a degree, while the result is used here as
            // degrees. Position 1 gives 90, 4 gives 180 and 7 gives 270.
            const double angle = knobAngleForPosition(position, 900, 2700, 1, 7) * std::numbers::pi / 180;
            // Zero degrees points down and angles grow clockwise on screen, where y increases
            // downwards. So 90 gives (-1, 0), nine o'clock; 180 gives (0, -1), the top; 270 gives
            // (1, 0), three o'clock.
            const QPointF towards(-std::sin(angle), std::cos(angle));
            const QPoint on = (centre + towards * radius * 0.5).toPoint();
            const QPoint opposite = (centre - towards * radius * 0.5).toPoint();
            EXPECT_TRUE(isPointer(image.pixelColor(on))) << size.width() << " at " << position;
            EXPECT_FALSE(isPointer(image.pixelColor(opposite))) << size.width() << " at " << position;
        }
    }
}

// A caption under the knob lies beside the dial: a click there neither turns the knob nor
// counts as a release on it.
TEST_F(SpeedKnobTest, OnlyPressesOnTheDialTurnIt)
{
    // The knob outlives this function's locals, so the connection is tied to a local object and
    // ends with it.
    QObject scope;
    int releases = 0;
    QObject::connect(&knob, &SpeedKnob::mouseUp, &scope, [&releases] { ++releases; });
    // Below the face, where the scale leaves a gap, and outside the scale.
    const double beside = knob.dialRadius() + 3;
    // This radius comes from the face and not from the dial: straight below the centre, a point
    // just past the face already counts as outside.
    const double belowFace = knob.faceRadius() + 2;
    for (const QPointF offset : { QPointF(0, belowFace), QPointF(-beside, 0), QPointF(0, -beside) }) {
        knob.setPosition(4);
        press(offset);
        mouse(QEvent::MouseButtonRelease, offset, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(knob.position(), 4) << offset.x() << "," << offset.y();
    }
    EXPECT_EQ(releases, 0);

    // Two pixels inside the dial's edge the same click works: the press turns the knob from 4 to
    // min and the release is counted.
    press({ -knob.dialRadius() + 2, 0 }); // just inside, at nine o'clock
    mouse(QEvent::MouseButtonRelease, { -knob.dialRadius() + 2, 0 }, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(knob.position(), knob.min());
    EXPECT_EQ(releases, 1);
}

} // namespace
