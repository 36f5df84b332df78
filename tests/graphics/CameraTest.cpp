/*
 * Checks the camera's matrices against hand-worked values, both as the getters return them and,
 * for projection and view, as the device received them. SetupViewMatrix derives the view, the
 * billboard matrix and the stored eye, up and direction together, so each test calls it and then
 * reads the results.
 */
#include "GraphicsFixture.h"

#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"

#include <cmath>

namespace
{
// A tolerance of 0 demands equal values. The message counts from 1, to match member names such as
// _34.
void ExpectMatrixNear(const D3DMATRIX& actual, const D3DMATRIX& expected, float tolerance)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], tolerance)
                << "element " << row + 1 << column + 1;
}

class CameraTest : public GraphicsTest
{
};

TEST_F(CameraTest, ProjectionAt800By600HasTheWorkedScalesAndReachesTheDevice)
{
    CreateDevice();
    ASSERT_EQ(SetupProjectionMatrix(), S_OK);
    const D3DXMATRIX& p = *GetProjectionMatrix();
    // The vertical scale is the cotangent of half of 45 degrees, 2.4142; divided by the 4:3 aspect
    // it gives about 1.8107 for _11.
    const float yScale = 1.0f / std::tan(0.7853982f / 2.0f);
    EXPECT_NEAR(p._22, 2.4142136f, 1e-5f);
    EXPECT_NEAR(p._11, yScale / 1.3333334f, 1e-5f);
    // Follows from a near plane at 1 and a far plane at 1000000.
    EXPECT_NEAR(p._33, 1000000.0f / 999999.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p._34, 1.0f);
    EXPECT_NEAR(p._43, -1000000.0f / 999999.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p._44, 0.0f);
    ExpectMatrixNear(State().transforms[D3DTS_PROJECTION], p, 0.0f);
}

TEST_F(CameraTest, ViewAndBillboardMatricesOfAnUprightCamera)
{
    CreateDevice();
    const D3DXVECTOR3 eye(3.0f, 4.0f, -10.0f), at(3.0f, 4.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    SetupViewMatrix(eye, at, up);

    EXPECT_EQ(*GetCameraPosition(), eye);
    EXPECT_EQ(*GetCameraUp(), up);
    EXPECT_EQ(*GetViewDirection(), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    // Looking along +z from (3, 4, -10): the view only translates.
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, -3.0f, -4.0f, 10.0f);
    ExpectMatrixNear(*GetViewMatrix(), view, 1e-6f);
    ExpectMatrixNear(State().transforms[D3DTS_VIEW], view, 0.0f);
    // Its transpose: the negated dot products in the fourth column, (0, 0, 0, 1) in the fourth row.
    D3DXMATRIX billboard;
    D3DXMatrixTranspose(&billboard, &view);
    ExpectMatrixNear(*GetBillboardMatrix(), billboard, 1e-6f);
    // The view's z translation of 10, moved from the fourth row to the fourth column.
    EXPECT_FLOAT_EQ(GetBillboardMatrix()->_34, 10.0f);
    EXPECT_FLOAT_EQ(GetBillboardMatrix()->_44, 1.0f);
}

TEST_F(CameraTest, RolledCameraRollsTheViewButNotTheBillboards)
{
    CreateDevice();
    const D3DXVECTOR3 eye(0.0f, 0.0f, -10.0f), at(0.0f, 0.0f, 0.0f);
    SetupViewMatrix(eye, at, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    const D3DXMATRIX uprightView = *GetViewMatrix();
    const D3DXMATRIX uprightBillboard = *GetBillboardMatrix();

    SetupViewMatrix(eye, at, D3DXVECTOR3(1.0f, 0.0f, 0.0f)); // rolled a quarter turn
    // The billboard matrix ignores the up vector given, so quads stay upright while the view
    // rolls.
    ExpectMatrixNear(*GetBillboardMatrix(), uprightBillboard, 1e-6f);
    // World x is now the view's up: it maps onto view y.
    EXPECT_NEAR(GetViewMatrix()->_12, 1.0f, 1e-6f);
    EXPECT_NEAR(uprightView._11, 1.0f, 1e-6f);
}

TEST_F(CameraTest, EyeSurvivesTheResetOfTheDeviceOptions)
{
    CreateDevice();
    const D3DXVECTOR3 eye(1.0f, 2.0f, 3.0f);
    SetupViewMatrix(eye, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    // The reset must leave the stored eye position alone.
    ASSERT_EQ(ResetD3DOptions(), S_OK);
    EXPECT_EQ(*GetCameraPosition(), eye);
}
} // namespace
