// Clip regions: unions of rectangles flattened into bands of disjoint spans, so that a row's
// visible parts are found with one search.
#include <algorithm>

#include "winx11/platform/raster.h"
#include "winx11/platform/raster_internal.h"

namespace platform {

// Builds a region by sweeping the rectangles' y edges from top to bottom, then answers row and
// point queries from the resulting bands. region_from_rects merges the spans within a band and
// joins it to the one above when they match. band_at can binary-search the bands because they come
// out sorted and disjoint, and region_contains scans the spans of the band it returns.
Rect intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.empty()) return Rect{};
  return r;
}

namespace {

std::vector<Span> merge_spans(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.left < b.left; });
  std::vector<Span> merged;
  for (const Span& s : spans) {
    // Touching spans join too: [0,5) and [5,9) become [0,9). The max keeps a contained span from
    // shrinking the result.
    if (!merged.empty() && s.left <= merged.back().right) {
      merged.back().right = std::max(merged.back().right, s.right);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

bool same_spans(const std::vector<Span>& a, const std::vector<Span>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Span& x, const Span& y) {
    return x.left == y.left && x.right == y.right;
  });
}

}  // namespace

Region region_from_rects(const std::vector<Rect>& input) {
  std::vector<Rect> rects;
  for (const Rect& r : input)
    if (!r.empty()) rects.push_back(r);
  Region region;
  // An empty region has no bands and zero bounds, so as a clip it blocks all drawing.
  if (rects.empty()) return region;

  std::vector<int> edges;
  for (const Rect& r : rects) {
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });

  // Sweep down the edges, keeping the rectangles that span the current band.
  std::vector<const Rect*> active;
  std::size_t next = 0;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    // Edges are distinct and sorted, so this band has height and no rectangle starts or ends
    // inside it.
    int top = edges[i], bottom = edges[i + 1];
    while (next < rects.size() && rects[next].top <= top) active.push_back(&rects[next++]);
    std::erase_if(active, [top](const Rect* r) { return r->bottom <= top; });
    // A vertical gap gets no band, which is why band_at also checks the top.
    if (active.empty()) continue;
    std::vector<Span> spans;
    for (const Rect* r : active) spans.push_back({r->left, r->right});
    spans = merge_spans(std::move(spans));
    // Matching spans are not enough: the bands must also touch, or the gap between them would be
    // filled.
    if (!region.bands.empty() && region.bands.back().bottom == top &&
        same_spans(region.bands.back().spans, spans)) {
      region.bands.back().bottom = bottom;
    } else {
      region.bands.push_back({top, bottom, std::move(spans)});
    }
  }

  Rect& b = region.bounds;
  b = Rect{rects[0].left, region.bands.front().top, rects[0].right, region.bands.back().bottom};
  for (const Rect& r : rects) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
  }
  return region;
}

namespace detail {

const Band* band_at(const Region& region, int y) {
  // Finds the first band ending below y. With bands 0-5 and 8-12, row 5 lands on the second and
  // fails its top check.
  auto it = std::upper_bound(region.bands.begin(), region.bands.end(), y,
                             [](int row, const Band& band) { return row < band.bottom; });
  if (it == region.bands.end() || y < it->top) return nullptr;
  return &*it;
}

}  // namespace detail

bool region_contains(const Region& region, int x, int y) {
  const Band* band = detail::band_at(region, y);
  if (!band) return false;
  for (const Span& s : band->spans)
    if (x >= s.left && x < s.right) return true;
  return false;
}

}  // namespace platform
