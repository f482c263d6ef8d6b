// The placer, made once: every emitter is an AnyEmitter.
#include "place.h"

namespace sprite_font_detail {

template class Placer<AnyEmitter>;
template class GameEmitter<AnyEmitter>;

}  // namespace sprite_font_detail
