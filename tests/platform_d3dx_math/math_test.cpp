// The math library against hand-worked values: conventions (row vectors, left-handed), rotation
// orders, and the special cases the game leans on.
#include "platform/d3dx/d3dx8math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

constexpr float kTolerance = 1e-5f;
const float kHalfRoot2 = std::sqrt(0.5f);

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
    EXPECT_NEAR(actual.w, expected.w, kTolerance);
}

void ExpectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], kTolerance)
                << "element _" << row + 1 << column + 1;
        }
    }
}

D3DXVECTOR3 Transform(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

D3DXMATRIX FromQuaternion(const D3DXQUATERNION& q)
{
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    return m;
}

TEST(D3dxMathProjection, PerspectiveAt800By600)
{
    const float aspect = 800.0f / 600.0f;
    ASSERT_FLOAT_EQ(aspect, 1.3333334f);
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, 0.7853982f, aspect, 1.0f, 1000000.0f);

    const float yScale = 1.0f / std::tan(D3DX_PI / 8.0f);
    EXPECT_NEAR(p._22, 2.4142136f, kTolerance);
    EXPECT_NEAR(p._11, yScale / 1.3333334f, kTolerance);
    EXPECT_NEAR(p._33, 1000000.0f / 999999.0f, kTolerance);
    EXPECT_FLOAT_EQ(p._34, 1.0f);
    EXPECT_NEAR(p._43, -1000000.0f / 999999.0f, kTolerance);
    EXPECT_FLOAT_EQ(p._44, 0.0f);

    // Depth runs 0 at the near plane to 1 at the far plane; behind the camera it exceeds 1.
    EXPECT_NEAR(Transform({0, 0, 1.0f}, p).z, 0.0f, kTolerance);
    EXPECT_NEAR(Transform({0, 0, 1000000.0f}, p).z, 1.0f, kTolerance);
    EXPECT_GT(Transform({0, 0, -5.0f}, p).z, 1.0f);
    // A point on the upper edge of the field of view lands on y' = 1.
    EXPECT_NEAR(Transform({0, std::tan(D3DX_PI / 8.0f) * 10.0f, 10.0f}, p).y, 1.0f, kTolerance);
}

TEST(D3dxMathLookAt, ViewMatrixAndItsTranspose)
{
    // Camera on the +x axis looking at the origin: it looks along -x, so world +z is to its right.
    const D3DXVECTOR3 eye(10, 0, 0), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    ExpectNear(view, D3DXMATRIX(0, 0, -1, 0, //
                                0, 1, 0, 0,  //
                                1, 0, 0, 0,  //
                                0, 0, 10, 1));
    ExpectNear(Transform(eye, view), {0, 0, 0});
    ExpectNear(Transform(at, view), {0, 0, 10});
    ExpectNear(Transform({0, 0, 1}, view), {1, 0, 10});

    // The billboard form: the negated dot products move to the fourth column, the fourth row is
    // (0, 0, 0, 1), and a local (x, y, 0) maps onto the camera's right and up axes.
    D3DXMATRIX billboard;
    D3DXMatrixTranspose(&billboard, &view);
    EXPECT_FLOAT_EQ(billboard._14, 0.0f);
    EXPECT_FLOAT_EQ(billboard._24, 0.0f);
    EXPECT_FLOAT_EQ(billboard._34, 10.0f);
    EXPECT_FLOAT_EQ(billboard._44, 1.0f);
    EXPECT_FLOAT_EQ(billboard._41, 0.0f);
    EXPECT_FLOAT_EQ(billboard._42, 0.0f);
    EXPECT_FLOAT_EQ(billboard._43, 0.0f);
    D3DXMATRIX rotationOnly = billboard;
    rotationOnly._34 = 0.0f;
    ExpectNear(Transform({3, 2, 0}, rotationOnly), {0, 2, 3});

    // Transposing twice gives the matrix back, also in place.
    D3DXMatrixTranspose(&billboard, &billboard);
    EXPECT_EQ(billboard, view);
}

TEST(D3dxMathLookAt, TiltedCameraHasOrthonormalAxes)
{
    const D3DXVECTOR3 eye(1, 2, 3), at(4, -2, 8), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    const D3DXVECTOR3 x(view._11, view._21, view._31), y(view._12, view._22, view._32),
        z(view._13, view._23, view._33);
    EXPECT_NEAR(D3DXVec3Length(&x), 1.0f, kTolerance);
    EXPECT_NEAR(D3DXVec3Length(&y), 1.0f, kTolerance);
    EXPECT_NEAR(D3DXVec3Dot(&x, &y), 0.0f, kTolerance);
    EXPECT_NEAR(D3DXVec3Dot(&x, &z), 0.0f, kTolerance);
    EXPECT_GT(y.y, 0.0f); // up stays up
    ExpectNear(Transform(eye, view), {0, 0, 0});
    const D3DXVECTOR3 offset = at - eye;
    ExpectNear(Transform(at, view), {0, 0, D3DXVec3Length(&offset)}, 1e-4f);
}

// Each case turns the three basis vectors by yaw, pitch and roll of pi/2 applied in the order
// roll (z), pitch (x), yaw (y); any other order gives different images.
TEST(D3dxMathRotation, YawPitchRollOrderForMatrixAndQuaternion)
{
    const float h = D3DX_PI / 2.0f;
    struct Case
    {
        float yaw, pitch, roll;
        D3DXVECTOR3 in, out;
    };
    const Case cases[] = {
        {h, h, h, {1, 0, 0}, {1, 0, 0}},   {h, h, h, {0, 1, 0}, {0, 0, 1}},  {h, h, h, {0, 0, 1}, {0, -1, 0}},
        {h, 0, 0, {0, 0, -1}, {-1, 0, 0}}, {0, h, 0, {0, 0, -1}, {0, 1, 0}}, {0, 0, h, {1, 0, 0}, {0, 1, 0}},
        {-h, 0, 0, {0, 0, -1}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "ypr " << c.yaw << " " << c.pitch << " " << c.roll << " in ("
                                        << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        D3DXMATRIX m;
        D3DXMatrixRotationYawPitchRoll(&m, c.yaw, c.pitch, c.roll);
        ExpectNear(Transform(c.in, m), c.out);
        D3DXQUATERNION q;
        D3DXQuaternionRotationYawPitchRoll(&q, c.yaw, c.pitch, c.roll);
        ExpectNear(Transform(c.in, FromQuaternion(q)), c.out);
    }

    // Arbitrary angles: quaternion and matrix agree, and the quaternion is a unit one.
    const float angles[][3] = {{0.3f, -1.1f, 2.0f}, {-2.5f, 0.7f, -0.4f}, {3.0f, 3.0f, 3.0f}};
    for (const auto& a : angles)
    {
        D3DXMATRIX m;
        D3DXMatrixRotationYawPitchRoll(&m, a[0], a[1], a[2]);
        D3DXQUATERNION q;
        D3DXQuaternionRotationYawPitchRoll(&q, a[0], a[1], a[2]);
        ExpectNear(FromQuaternion(q), m);
        EXPECT_NEAR(D3DXQuaternionDot(&q, &q), 1.0f, kTolerance);
    }
}

TEST(D3dxMathRotation, AxisRotationsAreLeftHanded)
{
    D3DXMATRIX m;
    // The star field: (0, 0, -50) turned by x then y stays on the sphere, at most 45 degrees high.
    D3DXMATRIX x, y;
    D3DXMatrixRotationX(&x, D3DX_PI / 4.0f);
    D3DXMatrixRotationY(&y, 1.0f);
    const D3DXVECTOR3 star = Transform(Transform({0, 0, -50}, x), y);
    EXPECT_NEAR(star.y, 35.355339f, 1e-4f);
    EXPECT_NEAR(D3DXVec3Length(&star), 50.0f, 1e-4f);

    D3DXMatrixRotationZ(&m, D3DX_PI / 2.0f);
    ExpectNear(Transform({1, 0, 0}, m), {0, 1, 0});

    // Any-axis rotations normalise their axis and match the single-axis ones.
    const D3DXVECTOR3 longY(0, 2, 0), longZ(0, 0, -3);
    D3DXMatrixRotationAxis(&m, &longY, 0.8f);
    D3DXMatrixRotationY(&y, 0.8f);
    ExpectNear(m, y);
    D3DXMatrixRotationAxis(&m, &longZ, 0.8f);
    D3DXMATRIX z;
    D3DXMatrixRotationZ(&z, -0.8f);
    ExpectNear(m, z);
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &longY, 0.8f);
    ExpectNear(FromQuaternion(q), y);
}

TEST(D3dxMathQuaternion, ProductIsFirstFollowedBySecond)
{
    const D3DXVECTOR3 zAxis(0, 0, 1), xAxis(1, 0, 0);
    D3DXQUATERNION aboutZ, aboutX, product;
    D3DXQuaternionRotationAxis(&aboutZ, &zAxis, D3DX_PI / 2.0f);
    D3DXQuaternionRotationAxis(&aboutX, &xAxis, D3DX_PI / 2.0f);

    D3DXQuaternionMultiply(&product, &aboutZ, &aboutX);
    ExpectNear(product, {0.5f, -0.5f, 0.5f, 0.5f});
    // (1, 0, 0) turns to (0, 1, 0) about z, then to (0, 0, 1) about x.
    ExpectNear(Transform({1, 0, 0}, FromQuaternion(product)), {0, 0, 1});
    // The matrix of the product is the product of the matrices in the same order.
    ExpectNear(FromQuaternion(product), FromQuaternion(aboutZ) * FromQuaternion(aboutX));
    ExpectNear(aboutZ * aboutX, product);

    // The reverse order: about x leaves (1, 0, 0) alone, then z turns it to (0, 1, 0).
    D3DXQuaternionMultiply(&product, &aboutX, &aboutZ);
    ExpectNear(Transform({1, 0, 0}, FromQuaternion(product)), {0, 1, 0});

    // The result may overwrite an input.
    D3DXQUATERNION inPlace = aboutZ;
    D3DXQuaternionMultiply(&inPlace, &inPlace, &aboutX);
    ExpectNear(inPlace, {0.5f, -0.5f, 0.5f, 0.5f});
}

TEST(D3dxMathQuaternion, FromRotationMatrix)
{
    const float h = kHalfRoot2;
    D3DXMATRIX rx, ry, rz, identity;
    D3DXMatrixIdentity(&identity);
    struct Case
    {
        const char* name;
        D3DXMATRIX m;
        D3DXQUATERNION q;
    };
    const Case cases[] = {
        {"identity", identity, {0, 0, 0, 1}},
        {"y quarter turn", *D3DXMatrixRotationY(&ry, D3DX_PI / 2.0f), {0, h, 0, h}},
        {"x half turn", *D3DXMatrixRotationX(&rx, D3DX_PI), {1, 0, 0, 0}},
        {"y half turn", *D3DXMatrixRotationY(&ry, D3DX_PI), {0, 1, 0, 0}},
        {"z half turn", *D3DXMatrixRotationZ(&rz, D3DX_PI), {0, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &c.m);
        // q and -q are the same rotation.
        const float sign = D3DXQuaternionDot(&q, &c.q) < 0.0f ? -1.0f : 1.0f;
        ExpectNear(q * sign, c.q);
    }

    // The transposed look-at matrix of a camera on +x looking at the origin: only its 3 by 3 block
    // counts (its fourth column holds 10), a quarter turn by -pi/2 about y.
    const D3DXVECTOR3 eye(10, 0, 0), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX billboard;
    D3DXMatrixLookAtLH(&billboard, &eye, &at, &up);
    D3DXMatrixTranspose(&billboard, &billboard);
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, &billboard);
    ExpectNear(q, {0, -h, 0, h});

    // Round trips through every branch of the conversion.
    const float angles[][3] = {
        {0.3f, -1.1f, 2.0f}, {-2.5f, 0.7f, -0.4f}, {3.0f, 3.0f, 3.0f}, {0.1f, 3.1f, 0.2f}};
    for (const auto& a : angles)
    {
        D3DXQUATERNION expected, actual;
        D3DXQuaternionRotationYawPitchRoll(&expected, a[0], a[1], a[2]);
        const D3DXMATRIX m = FromQuaternion(expected);
        D3DXQuaternionRotationMatrix(&actual, &m);
        ExpectNear(FromQuaternion(actual), m);
    }
}

TEST(D3dxMathQuaternion, SlerpFollowsTheShorterArc)
{
    const D3DXVECTOR3 yAxis(0, 1, 0);
    D3DXQUATERNION identity, quarter, eighth, out;
    D3DXQuaternionIdentity(&identity);
    D3DXQuaternionRotationAxis(&quarter, &yAxis, D3DX_PI / 2.0f);
    D3DXQuaternionRotationAxis(&eighth, &yAxis, D3DX_PI / 4.0f);

    ExpectNear(*D3DXQuaternionSlerp(&out, &identity, &quarter, 0.0f), identity);
    ExpectNear(*D3DXQuaternionSlerp(&out, &identity, &quarter, 1.0f), quarter);
    ExpectNear(*D3DXQuaternionSlerp(&out, &identity, &quarter, 0.5f), eighth);
    // -quarter is the same rotation; the result is still the eighth turn (up to sign).
    const D3DXQUATERNION negated = quarter * -1.0f;
    D3DXQuaternionSlerp(&out, &identity, &negated, 0.5f);
    ExpectNear(FromQuaternion(out), FromQuaternion(eighth));
    // Nearly equal inputs do not divide by a vanishing sine.
    D3DXQuaternionSlerp(&out, &identity, &identity, 0.3f);
    ExpectNear(out, identity);
}

TEST(D3dxMathMatrix, TransformationWithNullArguments)
{
    const D3DXVECTOR3 scaling(2, 2, 2), translation(1, 2, 3), point(1, 0, 0);
    const D3DXVECTOR3 yAxis(0, 1, 0);
    D3DXQUATERNION quarterY;
    D3DXQuaternionRotationAxis(&quarterY, &yAxis, D3DX_PI / 2.0f);

    struct Case
    {
        const char* name;
        const D3DXVECTOR3* scaling;
        const D3DXQUATERNION* rotation;
        const D3DXVECTOR3* translation;
        D3DXVECTOR3 image; // of (1, 0, 0)
    };
    const Case cases[] = {
        {"scale, rotate, translate", &scaling, &quarterY, &translation, {1, 2, 1}},
        {"all null", nullptr, nullptr, nullptr, {1, 0, 0}},
        {"no scaling", nullptr, &quarterY, &translation, {1, 2, 2}},
        {"no rotation", &scaling, nullptr, &translation, {3, 2, 3}},
        {"no translation", &scaling, &quarterY, nullptr, {0, 0, -2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        D3DXMATRIX m;
        D3DXMatrixTransformation(&m, nullptr, nullptr, c.scaling, nullptr, c.rotation, c.translation);
        ExpectNear(Transform(point, m), c.image);
        EXPECT_FLOAT_EQ(m._44, 1.0f);
    }

    // Scaling about its centre and in its rotated frame, rotating about its centre.
    const D3DXVECTOR3 centre(1, 0, 0), stretchX(2, 1, 1), zAxis(0, 0, 1);
    D3DXQUATERNION quarterZ;
    D3DXQuaternionRotationAxis(&quarterZ, &zAxis, D3DX_PI / 2.0f);
    D3DXMATRIX m;
    D3DXMatrixTransformation(&m, &centre, nullptr, &scaling, nullptr, nullptr, nullptr);
    ExpectNear(Transform({2, 0, 0}, m), {3, 0, 0});
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &centre, &quarterY, nullptr);
    ExpectNear(Transform({2, 0, 0}, m), {1, 0, -1});
    D3DXMatrixTransformation(&m, nullptr, &quarterZ, &stretchX, nullptr, nullptr, nullptr);
    ExpectNear(Transform({0, 1, 0}, m), {0, 2, 0});
    ExpectNear(Transform({1, 0, 0}, m), {1, 0, 0});
}

TEST(D3dxMathMatrix, MultiplyScaleTranslate)
{
    D3DXMATRIX scale, move, product;
    D3DXMatrixScaling(&scale, 3, 3, 3);
    D3DXMatrixTranslation(&move, 1, 0, 0);
    // Row vectors: the left matrix acts first.
    D3DXMatrixMultiply(&product, &scale, &move);
    ExpectNear(Transform({1, 1, 1}, product), {4, 3, 3});
    D3DXMatrixMultiply(&product, &move, &scale);
    ExpectNear(Transform({1, 1, 1}, product), {6, 3, 3});
    // In place on either side.
    D3DXMatrixMultiply(&move, &scale, &move);
    ExpectNear(Transform({1, 1, 1}, move), {4, 3, 3});
}

TEST(D3dxMathVector, TransformCoordDividesByW)
{
    struct Case
    {
        const char* name;
        float m34, m44;
        D3DXVECTOR3 in, out;
    };
    const Case cases[] = {
        {"w one", 0, 1, {2, 4, -2}, {2, 4, -2}},
        {"w two", 0, 2, {2, 4, -2}, {1, 2, -1}},
        {"w = z, positive", 1, 0, {2, 4, 2}, {1, 2, 1}},
        {"w = z, negative", 1, 0, {2, 4, -2}, {-1, -2, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        m._34 = c.m34;
        m._44 = c.m44;
        ExpectNear(Transform(c.in, m), c.out);
    }
}

TEST(D3dxMathVector, Hermite)
{
    const D3DXVECTOR3 v1(1, 0, 0), t1(0, 1, 0), v2(0, 0, 1), t2(1, 1, 1);
    D3DXVECTOR3 out;
    // Basis weights at s = 0.15: 0.93925, 0.108375, 0.06075, -0.019125.
    ExpectNear(*D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, 0.15f), {0.920125f, 0.08925f, 0.041625f});
    ExpectNear(*D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, 0.0f), v1);
    ExpectNear(*D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, 1.0f), v2);
}

TEST(D3dxMathVector, NormaliseAndProducts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        D3DXVECTOR3 in, out;
    };
    const Case cases[] = {
        {"ordinary", {3, 4, 0}, {0.6f, 0.8f, 0}},      {"zero", {0, 0, 0}, {0, 0, 0}},
        {"denormal", {1e-40f, -1e-40f, 0}, {0, 0, 0}}, {"tiny but exact", {0, 1e-20f, 0}, {0, 1, 0}},
        {"not a number", {nan, 1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        D3DXVECTOR3 out(7, 7, 7);
        D3DXVec3Normalize(&out, &c.in);
        ExpectNear(out, c.out);
    }
    D3DXVECTOR3 v(0, 0, -2);
    ExpectNear(*D3DXVec3Normalize(&v, &v), {0, 0, -1});

    const D3DXVECTOR3 a(1, 2, 3), b(4, 5, 6);
    D3DXVECTOR3 cross;
    ExpectNear(*D3DXVec3Cross(&cross, &a, &b), {-3, 6, -3});
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), 32.0f);
    EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&a), 14.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&b), std::sqrt(77.0f));
    ExpectNear(a + b * 2.0f - 0.5f * a, {8.5f, 11, 13.5f});
    ExpectNear(-a / 2.0f, {-0.5f, -1, -1.5f});
}

} // namespace
