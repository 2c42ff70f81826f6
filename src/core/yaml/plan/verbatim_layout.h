// Keeps the layout of a block collection as read where re-laying it out
// would break the text that is copied from the source inside it. The writers
// copy some entries from their source text with the source's indentation (a
// value kept as written, an entry without value, a stretch kept as read); a
// collection holding one must stay at its source column, or be copied whole
// when it would move. (A value kept as written that stands on the lines
// below its key is copied by the writer from the key line on, so the key and
// any properties there go with it; under the first key of a mapping begun on
// an item line that cannot be done, so the sequence is copied.) And where a
// fmt: directive between
// the items of a nested sequence split it into two roots, the collections
// the second part continues keep their columns and stay in block form.
#pragma once

namespace tovrin {

struct YamlPlanContext;

// Runs over every document root after the entry plans are final and turns
// the collections that must keep their layout into Verbatim.
void keep_verbatim_layouts(YamlPlanContext& context);

} // namespace tovrin
