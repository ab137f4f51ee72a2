#include <embree3/rtcore.h>

#include <chrono>
#include <limits>

#include "qv_bench_octree_anchors.h"

struct QvEmbreeScene {
  RTCDevice device = nullptr;
  RTCScene scene = nullptr;
};

QvEmbreeScene* QvEmbreeCreate(const float* positions, size_t vertexCount, const int* triangles,
                              size_t triangleCount) {
  QvEmbreeScene* s = new QvEmbreeScene;
  s->device = rtcNewDevice(nullptr);
  s->scene = rtcNewScene(s->device);
  RTCGeometry geom = rtcNewGeometry(s->device, RTC_GEOMETRY_TYPE_TRIANGLE);
  float* vb = static_cast<float*>(rtcSetNewGeometryBuffer(
      geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertexCount));
  unsigned* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
      geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), triangleCount));
  for (size_t i = 0; i < 3 * vertexCount; ++i) vb[i] = positions[i];
  for (size_t i = 0; i < 3 * triangleCount; ++i) ib[i] = static_cast<unsigned>(triangles[i]);
  rtcCommitGeometry(geom);
  rtcAttachGeometry(s->scene, geom);
  rtcReleaseGeometry(geom);
  return s;
}

double QvEmbreeCommit(QvEmbreeScene* s) {
  const auto t0 = std::chrono::steady_clock::now();
  rtcCommitScene(s->scene);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void QvEmbreeCast(QvEmbreeScene* s, const float* origins, const float* directions, size_t count,
                  float* t, int* triangle) {
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  for (size_t i = 0; i < count; ++i) {
    RTCRayHit rh;
    rh.ray.org_x = origins[3 * i];
    rh.ray.org_y = origins[3 * i + 1];
    rh.ray.org_z = origins[3 * i + 2];
    rh.ray.dir_x = directions[3 * i];
    rh.ray.dir_y = directions[3 * i + 1];
    rh.ray.dir_z = directions[3 * i + 2];
    rh.ray.tnear = 0.0f;
    rh.ray.tfar = std::numeric_limits<float>::infinity();
    rh.ray.mask = 0xffffffffu;
    rh.ray.flags = 0;
    rh.ray.time = 0.0f;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(s->scene, &context, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) {
      t[i] = -1.0f;
      triangle[i] = -1;
    } else {
      t[i] = rh.ray.tfar;
      triangle[i] = static_cast<int>(rh.hit.primID);
    }
  }
}

void QvEmbreeDestroy(QvEmbreeScene* s) {
  rtcReleaseScene(s->scene);
  rtcReleaseDevice(s->device);
  delete s;
}
