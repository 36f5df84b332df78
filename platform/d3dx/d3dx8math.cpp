/*
 * Composes and converts rotations, scalings, translations and camera matrices for row vectors.
 * Basic matrix builders feed the composite ones, which chain them with the matrix operators, and
 * those operators forward to D3DXMatrixMultiply; quaternion operators forward to
 * D3DXQuaternionMultiply in the same way. In both products the left factor takes effect first, so
 * a chain reads in the order it is applied. Results are formed in locals or a temporary and stored
 * in one assignment, which lets out alias an input. Nothing is kept between calls, and pointers
 * are dereferenced unchecked except the optional ones of D3DXMatrixTransformation.
 */
#include "platform/d3dx/d3dx8math.h"

#include <cfloat>

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
    : D3DMATRIX{}
{
    _11 = m11, _12 = m12, _13 = m13, _14 = m14;
    _21 = m21, _22 = m22, _23 = m23, _24 = m24;
    _31 = m31, _32 = m32, _33 = m33, _34 = m34;
    _41 = m41, _42 = m42, _43 = m43, _44 = m44;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other)
{
    // This object is both the result and the left factor here, which works because the multiply
    // fills a local matrix before it stores anything.
    D3DXMatrixMultiply(this, this, &other);
    return *this;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const
{
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, this, &other);
    return product;
}

// Compares the elements exactly, with no tolerance: matrices reached by different roundings
// differ, 0 equals -0, and a NaN element makes a matrix unequal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            if (m[row][column] != other.m[row][column])
            {
                return false;
            }
        }
    }
    return true;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const
{
    D3DXQUATERNION product;
    D3DXQuaternionMultiply(&product, this, &q);
    return product;
}

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q)
{
    D3DXQuaternionMultiply(this, this, &q);
    return *this;
}

// --- vectors ---

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    // Very small components already vanish when squared: (1e-25, 0, 0) has a float length of 0 and
    // so takes the zero branch below.
    const float length = D3DXVec3Length(v);
    // Also catches a length that is NaN: nothing invalid comes out of a normalisation.
    if (!(length >= FLT_MIN))
    {
        *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return out;
    }
    *out = D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
    return out;
}

// The caller has to keep w away from zero, as the division is not guarded. With a matrix from
// D3DXMatrixPerspectiveFovLH w is the view depth, so a point in the eye's own plane has no finite
// result.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
    const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
    const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
    const float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
    *out = D3DXVECTOR3(x / w, y / w, z / w);
    return out;
}

D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, float s)
{
    // h1 and h3 weight the end points and sum to 1; h2 and h4 weight the tangents and are 0 at
    // both ends, so the curve passes through v1 and v2. At s = 0.5 the four weights are 0.5,
    // 0.125, 0.5 and -0.125.
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h2 = s3 - 2.0f * s2 + s;
    const float h3 = -2.0f * s3 + 3.0f * s2;
    const float h4 = s3 - s2;
    *out = *v1 * h1 + *t1 * h2 + *v2 * h3 + *t2 * h4;
    return out;
}

// --- matrices ---

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // Each element needs a full row of a and a full column of b, so writing straight into out
    // would spoil later sums when out is a or b.
    D3DXMATRIX product;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            product.m[row][column] = a->m[row][0] * b->m[0][column] + a->m[row][1] * b->m[1][column] +
                                     a->m[row][2] * b->m[2][column] + a->m[row][3] * b->m[3][column];
        }
    }
    *out = product;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    // Done in place, the first row would be overwritten before its elements were copied to the
    // first column.
    D3DXMATRIX transposed;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            transposed.m[row][column] = m->m[column][row];
        }
    }
    *out = transposed;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz)
{
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

// A quarter turn takes +y to +z: the second row, which is the image of the y axis, becomes (0, 0,
// 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// A quarter turn takes +z to +x, which is why the minus sign sits in the first row here and not in
// the third.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle)
{
    D3DXVECTOR3 n;
    // The formula below needs a unit axis. A zero axis stays (0, 0, 0) and would leave cos(angle)
    // on the diagonal, which is no rotation, so the axis must have a length.
    D3DXVec3Normalize(&n, axis);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0, //
                      t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0, //
                      t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0, //
                      0, 0, 0, 1);
    return out;
}

// Expects a unit quaternion, since nothing is normalised here. For a quarter turn about z, z and w
// are both about 0.7071, so z * w is 0.5, _11 becomes 0 and _12 becomes 1: +x goes to +y, as with
// D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0, //
                      2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0, //
                      2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0, //
                      0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll)
{
    D3DXMATRIX rollMatrix, pitchMatrix, yawMatrix;
    D3DXMatrixRotationZ(&rollMatrix, roll);
    D3DXMatrixRotationX(&pitchMatrix, pitch);
    D3DXMatrixRotationY(&yawMatrix, yaw);
    *out = rollMatrix * pitchMatrix * yawMatrix;
    return out;
}

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCentre,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCentre, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation)
{
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 sc = scalingCentre ? *scalingCentre : zero;
    const D3DXVECTOR3 rc = rotationCentre ? *rotationCentre : zero;
    const D3DXVECTOR3 t = translation ? *translation : zero;

    D3DXMATRIX result, step;
    // Each further step is multiplied on the right, so the steps act on a row vector in the order
    // they are written.
    D3DXMatrixTranslation(&result, -sc.x, -sc.y, -sc.z);
    // Without a scaling the scaling rotation is not looked at, because turning into the frame and
    // straight back would cancel out.
    if (scaling)
    {
        // Scale along the axes of the scaling frame: turn into it, scale, turn back. The inverse of a
        // unit quaternion's rotation is its transpose.
        D3DXMATRIX frame, frameInverse;
        if (scalingRotation)
        {
            D3DXMatrixRotationQuaternion(&frame, scalingRotation);
        }
        else
        {
            D3DXMatrixIdentity(&frame);
        }
        D3DXMatrixTranspose(&frameInverse, &frame);
        D3DXMatrixScaling(&step, scaling->x, scaling->y, scaling->z);
        result = result * frameInverse * step * frame;
    }
    // Undoes the shift to the scaling centre and moves to the rotation centre in one step. With
    // sc.x = 1, a scale of 2 and no rotation or translation, x = 3 goes to 2, then 4, and ends at
    // 5.
    result *= *D3DXMatrixTranslation(&step, sc.x - rc.x, sc.y - rc.y, sc.z - rc.z);
    if (rotation)
    {
        result *= *D3DXMatrixRotationQuaternion(&step, rotation);
    }
    // Leaves the rotation centre and adds the translation together; the translation comes after
    // the rotation and is therefore not turned by it.
    result *= *D3DXMatrixTranslation(&step, rc.x + t.x, rc.y + t.y, rc.z + t.z);
    *out = result;
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up)
{
    D3DXVECTOR3 xAxis, yAxis, zAxis;
    const D3DXVECTOR3 forward = *at - *eye;
    D3DXVec3Normalize(&zAxis, &forward);
    // The operand order gives the right-hand side: up (0, 1, 0) crossed with forward (0, 0, 1) is
    // (1, 0, 0). Up need not be a unit vector or perpendicular to forward, but it must not be
    // parallel to it, or the right and up axes both collapse to zero.
    D3DXVec3Cross(&xAxis, up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    // Already of unit length, being the cross product of two perpendicular unit vectors.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0, //
                      xAxis.y, yAxis.y, zAxis.y, 0, //
                      xAxis.z, yAxis.z, zAxis.z, 0, //
                      -D3DXVec3Dot(&xAxis, eye), -D3DXVec3Dot(&yAxis, eye), -D3DXVec3Dot(&zAxis, eye), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn, float zf)
{
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    // Depth after the division by w is depth * (z - zn) / z, which is 0 at zn and 1 at zf, so the
    // two planes must differ. With zn = 1 and zf = 100, z = 2 already lands at about 0.505: most
    // of the range is spent close to the camera.
    const float depth = zf / (zf - zn);
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -zn * depth, 0);
    return out;
}

// --- quaternions ---

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* q2)
{
    // Applying q1 and then q2 is the Hamilton product q2 q1.
    const D3DXQUATERNION a = *q2, b = *q1;
    *out = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, //
                          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, //
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, //
                          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    // A quaternion holds half the angle, since its components enter the rotation matrix as
    // products of two. The axis must not be zero, or only the cosine is left.
    const float s = std::sin(angle / 2.0f);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f));
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll)
{
    // Each factor is the half-angle quaternion of a turn about one coordinate axis, as
    // D3DXQuaternionRotationAxis would give for that axis.
    const D3DXQUATERNION rollQ(0.0f, 0.0f, std::sin(roll / 2.0f), std::cos(roll / 2.0f));
    const D3DXQUATERNION pitchQ(std::sin(pitch / 2.0f), 0.0f, 0.0f, std::cos(pitch / 2.0f));
    const D3DXQUATERNION yawQ(0.0f, std::sin(yaw / 2.0f), 0.0f, std::cos(yaw / 2.0f));
    *out = rollQ * pitchQ * yawQ;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m)
{
    const float trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    // Divides by a component known to be large. For a pure rotation a positive trace means w * w
    // is above 1/4; otherwise the largest diagonal element marks the largest of x, y and z, whose
    // square is then at least 1/4. Either way s is at least 2 in exact arithmetic. The block must
    // hold no scaling.
    if (trace > 0.0f)
    {
        const float s = 2.0f * std::sqrt(trace + 1.0f); // 4w
        // The difference _23 - _32 equals 4xw, so dividing by 4w leaves x. A quarter turn about z
        // has trace 1, s of about 2.828, and z and w of about 0.7071.
        q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    }
    else if (m->_11 >= m->_22 && m->_11 >= m->_33)
    {
        const float s = 2.0f * std::sqrt(1.0f + m->_11 - m->_22 - m->_33); // 4x
        q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
    }
    else if (m->_22 >= m->_33)
    {
        const float s = 2.0f * std::sqrt(1.0f + m->_22 - m->_11 - m->_33); // 4y
        q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    }
    else
    {
        // A half turn about z comes here: the diagonal is -1, -1, 1, so s is 4, z is 1 and w is 0.
        const float s = 2.0f * std::sqrt(1.0f + m->_33 - m->_11 - m->_22); // 4z
        q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
    }
    *out = q;
    return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                    float t)
{
    float cosine = D3DXQuaternionDot(q1, q2);
    float sign = 1.0f;
    if (cosine < 0.0f)
    {
        // q2 and -q2 are the same rotation; the negated one is the nearer.
        cosine = -cosine;
        sign = -1.0f;
    }
    float from = 1.0f - t;
    float to = t;
    // Closer than about 2.6 degrees between the quaternions the sine nears zero, so the plain
    // linear weights are kept. Unit inputs then give a result at most about 0.00025 short of unit
    // length, and it is not normalised again. Inside the branch the cosine is below 1, as acos
    // requires.
    if (1.0f - cosine > 0.001f)
    {
        const float theta = std::acos(cosine);
        const float sine = std::sin(theta);
        from = std::sin(from * theta) / sine;
        to = std::sin(to * theta) / sine;
    }
    // The sign goes on the weight, leaving q2 itself untouched. With a negative dot product t = 1
    // therefore returns -q2, the same rotation but not equal under operator==.
    to *= sign;
    *out = *q1 * from + *q2 * to;
    return out;
}
