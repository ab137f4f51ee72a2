#include "extensions/bake/BakeExaggerate.h"

#include "extensions/bake/BakeRaster.h"
#include "extensions/bake/BakeVectorMath.h"

float ExaggerationFactor(int amount) { return static_cast<float>(amount) / 100.0f * 10.0f; }

BakeVec3 ExaggerateNormal(const BakeVec3& ray, const BakeVec3& hitNormal, float factor) {
  const BakeVec3 x = BakeVector(10.0f * ray.x, 10.0f * ray.y, 10.0f * ray.z);
  const BakeVec3 y = BakeVector(10.0f * hitNormal.x, 10.0f * hitNormal.y, 10.0f * hitNormal.z);
  const BakeVec3 axis = BakeCross(x, y);
  const float degrees = -factor * BakeDot(ray, hitNormal);
  BakeVec3 turned = BakeRotateAroundAxis(y, degrees, axis);
  NormalizeOrX(turned);
  return turned;
}
