// The chase camera's motion and the sphere-against-view test, as pure functions.
#include "mission/ChaseCamera.h"
#include "mission/ViewTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Holds the values a chase camera works on. They start in the resting pose for a craft at the
// origin heading along -z: 160 behind it, 40 up, looking 48 ahead.
struct Camera
{
    D3DXVECTOR3 Eye{0.0f, 40.0f, 160.0f};
    D3DXVECTOR3 LookAt{0.0f, 0.0f, -48.0f};
    D3DXVECTOR3 Up{0.0f, 1.0f, 0.0f};
    D3DXVECTOR3 LookDirection{0.0f, 0.0f, -1.0f};
    float Yaw = 0.0f;
    float Roll = 0.0f;

    // The returned state refers to these members instead of copying them, so MoveChaseCamera can
    // take the temporary and still change this Camera. The Camera must outlive the call.
    ChaseCameraState State() { return {Eye, LookAt, Up, LookDirection, Yaw, Roll}; }
};

float Horizontal(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

const D3DXVECTOR3 kForward(0.0f, 0.0f, -1.0f);
} // namespace

TEST(ChaseCamera, SettlesBehindAndAboveALivingCraft)
{
    Camera camera;
    camera.Eye = D3DXVECTOR3(300.0f, 200.0f, -100.0f);
    const D3DXVECTOR3 craft(1000.0f, 0.0f, 500.0f);
    // The look-at gap shrinks to three quarters each frame, so after 400 frames nothing of the
    // start is left.
    for (int frame = 0; frame < 400; ++frame)
        MoveChaseCamera(camera.State(), craft, kForward, true);

    // The eye hangs just behind the follow point 160 behind the craft at height 40; the look-at
    // point is 48 ahead of it.
    EXPECT_NEAR(camera.Eye.x, 1000.0f, 0.01f);
    // The eye does not rest exactly on the follow point. Each frame pushes it 0.08925 along the
    // curve and pulls it back by 0.06075 of the gap, which balance at a gap of about 1.5; hence
    // the wider tolerances for y and z.
    EXPECT_NEAR(camera.Eye.y, 40.0f, 2.0f);
    EXPECT_NEAR(camera.Eye.z, 660.0f, 3.0f);
    EXPECT_NEAR(camera.LookAt.z, 452.0f, 0.01f);
    EXPECT_NEAR(D3DXVec3Length(&camera.LookDirection), 1.0f, 1e-5f);
    EXPECT_NEAR(camera.Up.y, 1.0f, 1e-5f);
}

TEST(ChaseCamera, OneStepBehindALivingCraft)
{
    // The craft at the origin heading along -z, the eye already on its follow point (0, 40, 160)
    // looking along the heading: the curve moves the eye by (2s^3 - 3s^2 + s) = 0.08925 along the
    // heading (s = 0.15), and the look-at closes a quarter of its gap to 48 ahead of the craft.
    struct Case
    {
        const char* what;
        D3DXVECTOR3 eye;
        D3DXVECTOR3 lookAt;
        float yaw;
        float roll;
        D3DXVECTOR3 eyeAfter;
        D3DXVECTOR3 lookAtAfter;
        float yawAfter;
        float rollAfter;
    } cases[] = {
        {"on the follow point",
         {0.0f, 40.0f, 160.0f},
         {0.0f, 0.0f, 0.0f},
         0.0f,
         0.0f,
         {0.0f, 40.0f, 159.91075f},
         {0.0f, 0.0f, -12.0f},
         0.0f,
         0.0f},
        {"look-at far ahead",
         {0.0f, 40.0f, 160.0f},
         {0.0f, 0.0f, -100.0f},
         0.0f,
         0.0f,
         {0.0f, 40.0f, 159.91075f},
         {0.0f, 0.0f, -87.0f},
         0.0f,
         0.0f},
        // The eye at 50 closes 0.06075 of its way to 160; the look-at ends 125 ahead of it.
        {"too near to look at",
         {0.0f, 40.0f, 50.0f},
         {0.0f, 0.0f, 0.0f},
         0.0f,
         0.0f,
         {0.0f, 40.0f, 56.59325f},
         {0.0f, 0.0f, -68.40675f},
         0.0f,
         0.0f},
        {"the lean decays",
         {0.0f, 40.0f, 160.0f},
         {0.0f, 0.0f, 0.0f},
         0.1f,
         0.1f,
         {0.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, -12.0f},
         0.099f,
         0.096f},
    };
    // Row three in numbers: the eye goes from 50 to 50 + 0.06075 * 110 - 0.08925 = 56.59325. The
    // look-at would only reach -12, too near, so it is pushed out to 56.59325 - 125 = -68.40675.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera camera;
        camera.Eye = c.eye;
        camera.LookAt = c.lookAt;
        camera.Yaw = c.yaw;
        camera.Roll = c.roll;
        MoveChaseCamera(camera.State(), D3DXVECTOR3(0.0f, 0.0f, 0.0f), kForward, true);
        // The eye is compared only where there is no yaw; the zeros given as eyeAfter in the last
        // row are not expected values.
        if (c.yaw == 0.0f)
        {
            EXPECT_NEAR(camera.Eye.x, c.eyeAfter.x, 1e-4f);
            EXPECT_NEAR(camera.Eye.y, c.eyeAfter.y, 1e-4f);
            EXPECT_NEAR(camera.Eye.z, c.eyeAfter.z, 1e-4f);
        }
        EXPECT_NEAR(camera.LookAt.x, c.lookAtAfter.x, 1e-4f);
        EXPECT_NEAR(camera.LookAt.z, c.lookAtAfter.z, 1e-4f);
        // One frame keeps 99 percent of the yaw and 96 percent of the roll, so 0.1 becomes 0.099
        // and 0.096.
        EXPECT_FLOAT_EQ(camera.Yaw, c.yawAfter);
        EXPECT_FLOAT_EQ(camera.Roll, c.rollAfter);
    }

    // Around a wreck the eye steps pi / 120 round a circle of 300 at height 125, from straight ahead.
    Camera camera;
    MoveChaseCamera(camera.State(), D3DXVECTOR3(0.0f, 0.0f, 0.0f), kForward, false);
    EXPECT_FLOAT_EQ(camera.Yaw, 0.02617994f);
    // At yaw 0 the eye would be at (0, 125, -300), straight ahead of a craft heading along -z; the
    // step is taken before the eye is placed, so the first frame is already pi / 120 round.
    EXPECT_NEAR(camera.Eye.x, -300.0f * std::sin(0.02617994f), 1e-3f);
    EXPECT_NEAR(camera.Eye.z, -300.0f * std::cos(0.02617994f), 1e-3f);
    EXPECT_EQ(camera.Eye.y, 125.0f);
}

TEST(ChaseCamera, KeepsTheLookAtAtLeast125AwayOnThePlane)
{
    Camera camera;
    camera.Eye = D3DXVECTOR3(0.0f, 40.0f, 0.0f);
    camera.LookAt = D3DXVECTOR3(0.0f, 0.0f, -10.0f);
    // A craft directly under the eye: the look-ahead point is far too near.
    MoveChaseCamera(camera.State(), D3DXVECTOR3(0.0f, 0.0f, 40.0f), kForward, true);
    // Unclamped, the look-at would ease from -10 to -9.5 while the eye moves to about z = 12,
    // leaving some 22 between them. It is pushed out along the plane, so its height stays 0.
    EXPECT_NEAR(Horizontal(camera.LookAt, camera.Eye), 125.0f, 0.01f);
    EXPECT_EQ(camera.LookAt.y, 0.0f);
}

TEST(ChaseCamera, LookAtStraightBelowTheEyeStaysFinite)
{
    Camera camera;
    camera.Eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    camera.LookAt = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    camera.LookDirection = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 still(0.0f, 0.0f, 0.0f);
    // Heading, look direction and the flat distance from eye to look-at are all zero here.
    // Dividing by such a length would give NaN or infinity, which would then stay in the camera
    // from frame to frame.
    MoveChaseCamera(camera.State(), D3DXVECTOR3(0.0f, 0.0f, 0.0f), still, true);
    for (float v : {camera.Eye.x, camera.Eye.y, camera.Eye.z, camera.LookAt.x, camera.LookAt.z, camera.Up.x,
                    camera.Up.y, camera.LookDirection.x})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(ChaseCamera, CirclesTheWreckOncePer240Frames)
{
    Camera camera;
    const D3DXVECTOR3 wreck(100.0f, 0.0f, 50.0f);
    MoveChaseCamera(camera.State(), wreck, kForward, false);
    // Taken after one step, so the counts below start from a place on the circle and not from the
    // camera's starting pose.
    const D3DXVECTOR3 first = camera.Eye;
    EXPECT_EQ(camera.Eye.y, 125.0f);
    EXPECT_NEAR(Horizontal(camera.Eye, wreck), 300.0f, 0.01f);
    // Around a wreck the look-at jumps straight to the craft; there is no easing and no least
    // distance.
    EXPECT_EQ(camera.LookAt, wreck);
    EXPECT_NEAR(camera.Yaw, 0.02617994f, 1e-7f);

    for (int frame = 0; frame < 120; ++frame)
        MoveChaseCamera(camera.State(), wreck, kForward, false);
    // 120 steps of pi / 120 make half a turn, so the eye is a full diameter, 2 * 300, from where
    // it was.
    EXPECT_NEAR(Horizontal(camera.Eye, first), 600.0f, 0.1f); // half way round
    for (int frame = 0; frame < 120; ++frame)
        MoveChaseCamera(camera.State(), wreck, kForward, false);
    EXPECT_NEAR(Horizontal(camera.Eye, first), 0.0f, 0.1f);
}

TEST(ChaseCamera, LeanIsLimitedAndDecays)
{
    float yaw = 0.0f;
    float roll = 0.0f;
    for (int frame = 0; frame < 20; ++frame)
        LeanChaseCamera(yaw, roll, true);
    EXPECT_FLOAT_EQ(yaw, chase::kYawLimit);
    EXPECT_FLOAT_EQ(roll, chase::kRollLimit);
    // Twice as many frames as before, because the lean has to cross from one limit to the other
    // and not just from zero.
    for (int frame = 0; frame < 40; ++frame)
        LeanChaseCamera(yaw, roll, false);
    EXPECT_FLOAT_EQ(yaw, -chase::kYawLimit);
    EXPECT_FLOAT_EQ(roll, -chase::kRollLimit);

    Camera camera;
    camera.Roll = roll;
    MoveChaseCamera(camera.State(), D3DXVECTOR3(0.0f, 0.0f, 0.0f), kForward, true);
    // Moving the camera also decays the roll, by 4 percent, before the up vector is built; the
    // angle below is therefore compared with camera.Roll and not with the limit.
    EXPECT_FLOAT_EQ(camera.Roll, -chase::kRollLimit * 0.96f);
    // The up vector leans about the look direction by the roll.
    EXPECT_NEAR(std::asin(std::fabs(camera.Up.x)), std::fabs(camera.Roll), 0.02f);
    EXPECT_NEAR(D3DXVec3Length(&camera.Up), 1.0f, 1e-5f);
}

namespace
{
// A camera at the origin looking down +z, 90 degrees of view, square screen.
struct View
{
    View()
    {
        const D3DXVECTOR3 at(0.0f, 0.0f, 1.0f);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        // Eye already has its value here, since member initialisers run before the constructor
        // body. Eye and Direction must describe the same camera as this matrix, because the test
        // function is given both.
        D3DXMatrixLookAtLH(&ViewMatrix, &Eye, &at, &up);
        // With 90 degrees and a square screen the half width of the view equals the depth: at z =
        // 100 the edge is at x = 100, which is why 99 is in and 101 is out.
        D3DXMatrixPerspectiveFovLH(&Projection, 3.14159265f / 2.0f, 1.0f, 1.0f, 1000.0f);
    }
    int Test(D3DXVECTOR3 p, float r) const
    {
        return IsSphereInView(Eye, Direction, ViewMatrix, Projection, p, r);
    }

    D3DXVECTOR3 Eye{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 Direction{0.0f, 0.0f, 1.0f};
    D3DXMATRIX ViewMatrix;
    D3DXMATRIX Projection;
};
} // namespace

TEST(IsSphereInView, Cases)
{
    const View view;
    struct Case
    {
        const char* what;
        D3DXVECTOR3 p;
        float r;
        int expected;
    } cases[] = {
        {"point ahead", {0.0f, 0.0f, 100.0f}, 0.0f, 1},
        {"point ahead, just inside the edge", {99.0f, 0.0f, 100.0f}, 0.0f, 1},
        {"point ahead, just outside the edge", {101.0f, 0.0f, 100.0f}, 0.0f, 0},
        {"point behind the eye", {0.0f, 0.0f, -100.0f}, 0.0f, 0},
        {"point beyond the far plane", {0.0f, 0.0f, 1001.0f}, 0.0f, 0},
        {"point nearer than the near plane still counts", {0.0f, 0.0f, 0.5f}, 0.0f, 1},
        {"eye inside the sphere", {0.0f, 0.0f, -5.0f}, 10.0f, 1},
        {"axis pierces a far sphere ahead", {0.0f, 5.0f, 2000.0f}, 1500.0f, 1},
        {"sphere off the edge reaching into view", {130.0f, 0.0f, 100.0f}, 40.0f, 1},
        {"sphere off the edge not reaching into view", {130.0f, 0.0f, 100.0f}, 10.0f, 0},
        {"sphere behind the eye on the axis", {0.0f, 0.0f, -100.0f}, 10.0f, 0},
    };
    // The centre (130, 0, 100) lies 30 / sqrt(2), about 21, outside the edge plane, so a radius of
    // 40 reaches into view and 10 does not. The sphere at 2000 lies beyond the far plane of 1000,
    // but its near side starts at about 500.
    for (const Case& c : cases)
        EXPECT_EQ(view.Test(c.p, c.r), c.expected) << c.what;
}
