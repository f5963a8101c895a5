#include "engine/core/Math.h"

#include <algorithm>

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float half = degrees * DEG2RAD * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 d) {
    return AngleAxis(d.y, Vec3::Up()) * AngleAxis(d.x, Vec3::Right()) *
           AngleAxis(d.z, Vec3::Forward());
}

static float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    return r >= 360.0f ? 0.0f : r;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): q = Ry * Rx * Rz.
    float sinX = 2.0f * (w * x - y * z);
    sinX = Clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: put the whole remaining turn into yaw.
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * RAD2DEG;
        ez = 0;
    } else {
        ex = std::asin(sinX) * RAD2DEG;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * RAD2DEG;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * RAD2DEG;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() == 0) return {};
    Vec3 r = Cross(up, f).Normalized();
    if (r.SqrLength() == 0) r = Cross(Vec3::Forward(), f).Normalized();
    Vec3 u = Cross(f, r);
    // Rotation matrix with columns r, u, f to a quaternion.
    float trace = r.x + u.y + f.z;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
        float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return q.Normalized();
}

namespace {
// The cosine of the angle between a and b, with b turned to a's side of the sphere first (q and
// -q are one rotation; the shorter way round is wanted).
float TurnNear(Quat a, Quat& b) {
    float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    return cosTheta;
}
// The three ways of a slerp, shared by both forms so that they give the same bits.
Quat NearSlerp(Quat a, Quat b, float t) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .Normalized();
}
Quat Weighted(Quat a, Quat b, float sa, float sb) {
    return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}
// At either end the weights are exactly 1 and 0 (sin(theta) / sin(theta), sin(0) / ...):
// the same sums without the trigonometry, which most calls (a pose held, no fade) would
// spend on a result known in advance.
bool AtAnEnd(float cosTheta, float t) { return cosTheta == cosTheta && (t == 0 || t == 1); }
Quat EndSlerp(Quat a, Quat b, float t) {
    const float sa = t == 0 ? 1.0f : 0.0f, sb = 1 - sa;
    return Weighted(a, b, sa, sb);
}
Quat ArcSlerp(Quat a, Quat b, float t, float theta, float sinTheta) {
    float sa = std::sin((1 - t) * theta) / sinTheta;
    float sb = std::sin(t * theta) / sinTheta;
    return Weighted(a, b, sa, sb);
}
} // namespace

Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    const float cosTheta = TurnNear(a, b);
    if (cosTheta > 0.9995f) return NearSlerp(a, b, t);
    if (AtAnEnd(cosTheta, t)) return EndSlerp(a, b, t);
    float theta = std::acos(cosTheta);
    return ArcSlerp(a, b, t, theta, std::sin(theta));
}

SlerpArc::SlerpArc(Quat from, Quat to) : a(from), b(to) {
    cosTheta = TurnNear(a, b);
    if (cosTheta > 0.9995f) return;
    theta = std::acos(cosTheta);
    sinTheta = std::sin(theta);
}

Quat Slerp(const SlerpArc& arc, float t) {
    t = Clamp01(t);
    if (arc.cosTheta > 0.9995f) return NearSlerp(arc.a, arc.b, t);
    if (AtAnEnd(arc.cosTheta, t)) return EndSlerp(arc.a, arc.b, t);
    return ArcSlerp(arc.a, arc.b, t, arc.theta, arc.sinTheta);
}

float Angle(Quat a, Quat b) {
    // atan2 of the relative rotation keeps small angles exact where acos of a dot would not.
    Quat r = a.Inverse() * b;
    float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(s, std::fabs(r.w)) * RAD2DEG;
}

float DeltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
