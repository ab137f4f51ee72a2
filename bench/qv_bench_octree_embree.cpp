#include <embree3/rtcore.h>

#include <chrono>
#include <limits>
#include <utility>
#include <vector>

#include "qv_bench_octree_anchors.h"

struct QvEmbreeScene {
  RTCDevice device = nullptr;
  RTCScene scene = nullptr;
};

namespace {

// The intersect context of the all-hits casts, with the list the filter
// fills.
struct AllHitsContext {
  RTCIntersectContext context;
  std::vector<std::pair<unsigned, float>>* hits;
};

void RecordAndReject(const RTCFilterFunctionNArguments* args) {
  const AllHitsContext* c = reinterpret_cast<const AllHitsContext*>(args->context);
  for (unsigned i = 0; i < args->N; ++i) {
    if (args->valid[i] == 0) continue;
    c->hits->emplace_back(RTCHitN_primID(args->hit, args->N, i),
                          RTCRayN_tfar(args->ray, args->N, i));
    args->valid[i] = 0;
  }
}

RTCRayHit MakeRay(const float* o, const float* d, float tfar) {
  RTCRayHit rh;
  rh.ray.org_x = o[0];
  rh.ray.org_y = o[1];
  rh.ray.org_z = o[2];
  rh.ray.dir_x = d[0];
  rh.ray.dir_y = d[1];
  rh.ray.dir_z = d[2];
  rh.ray.tnear = 0.0f;
  rh.ray.tfar = tfar;
  rh.ray.mask = 0xffffffffu;
  rh.ray.flags = 0;
  rh.ray.time = 0.0f;
  rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
  rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
  return rh;
}

}  // namespace

QvEmbreeScene* QvEmbreeCreate(const float* positions, size_t vertexCount, const int* triangles,
                              size_t triangleCount, bool allHits) {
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
  if (allHits) rtcSetGeometryIntersectFilterFunction(geom, RecordAndReject);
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
    RTCRayHit rh =
        MakeRay(origins + 3 * i, directions + 3 * i, std::numeric_limits<float>::infinity());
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

void QvEmbreeCastBothSides(QvEmbreeScene* s, const float* origins, const float* directions,
                           size_t count, float maxDistance, float* t, int* triangle) {
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  for (size_t i = 0; i < count; ++i) {
    const float* d = directions + 3 * i;
    const float back[3] = {-d[0], -d[1], -d[2]};
    RTCRayHit ahead = MakeRay(origins + 3 * i, d, maxDistance);
    rtcIntersect1(s->scene, &context, &ahead);
    RTCRayHit behind = MakeRay(origins + 3 * i, back, maxDistance);
    rtcIntersect1(s->scene, &context, &behind);
    const bool hitAhead = ahead.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    const bool hitBehind = behind.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    if (hitBehind && (!hitAhead || behind.ray.tfar < ahead.ray.tfar)) {
      t[i] = -behind.ray.tfar;
      triangle[i] = static_cast<int>(behind.hit.primID);
    } else if (hitAhead) {
      t[i] = ahead.ray.tfar;
      triangle[i] = static_cast<int>(ahead.hit.primID);
    } else {
      t[i] = 0.0f;
      triangle[i] = -1;
    }
  }
}

void QvEmbreeOcclude(QvEmbreeScene* s, const float* origins, const float* directions, size_t count,
                     int* occluded) {
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  for (size_t i = 0; i < count; ++i) {
    RTCRayHit rh =
        MakeRay(origins + 3 * i, directions + 3 * i, std::numeric_limits<float>::infinity());
    rtcOccluded1(s->scene, &context, &rh.ray);
    // A hit sets tfar to -infinity.
    occluded[i] = rh.ray.tfar < 0.0f ? 1 : 0;
  }
}

void QvEmbreeAllHits(QvEmbreeScene* s, const float* origins, const float* directions, size_t count,
                     int* hits) {
  std::vector<std::pair<unsigned, float>> list;
  AllHitsContext c;
  rtcInitIntersectContext(&c.context);
  c.hits = &list;
  for (size_t i = 0; i < count; ++i) {
    list.clear();
    RTCRayHit rh =
        MakeRay(origins + 3 * i, directions + 3 * i, std::numeric_limits<float>::infinity());
    rtcIntersect1(s->scene, &c.context, &rh);
    hits[i] = static_cast<int>(list.size());
  }
}

void QvEmbreeDestroy(QvEmbreeScene* s) {
  rtcReleaseScene(s->scene);
  rtcReleaseDevice(s->device);
  delete s;
}
