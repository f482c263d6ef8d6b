// A table from 64-bit hashes to pointers, open addressing with linear
// probing in a power-of-two array: a look-up reads one small slot array
// before the value, where a node-based map chases two or three pointers.
// Grows (by doubling) only on Insert; Erase shifts later slots back, so
// no tombstones build up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace sprite_font_detail {

// A 64-bit hash of n bytes, eight at a time, for the tables below.
inline std::uint64_t HashBytes(const unsigned char* p, std::size_t n, std::uint64_t seed = 0) noexcept {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = seed ^ (n * kMul);
    const auto mix = [&](std::uint64_t v) {
        h ^= v;
        h *= kMul;
        h ^= h >> 29;
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        mix(v);
    }
    std::uint64_t tail = 0;
    for (std::size_t k = 0; i < n; ++i, ++k) tail |= std::uint64_t{p[i]} << (8 * k);
    mix(tail);
    h ^= h >> 32;
    h *= kMul;
    h ^= h >> 29;
    return h;
}


template <typename T>
class HashSlots {
public:
    // The value stored under hash, or null.
    T* Find(std::uint64_t hash) const noexcept {
        if (size_ == 0) return nullptr;
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.value == nullptr) return nullptr;
            if (s.hash == hash) return s.value;
        }
    }
    // Stores value under hash (no value stored under it yet); false when
    // memory runs short.
    bool Insert(std::uint64_t hash, T* value) noexcept {
        if ((count_ + 1) * 2 > size_ && !Grow()) return false;
        Put(hash, value);
        ++count_;
        return true;
    }
    void Erase(std::uint64_t hash) noexcept {
        if (size_ == 0) return;
        std::size_t i = hash & mask_;
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].value == nullptr) return;
            if (slots_[i].hash == hash) break;
        }
        // Backward shift: later slots of the run move into the hole when
        // their home is not between the hole and them.
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask_; slots_[j].value != nullptr; j = (j + 1) & mask_) {
            const std::size_t home = slots_[j].hash & mask_;
            const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (stays) continue;
            slots_[hole] = slots_[j];
            hole = j;
        }
        slots_[hole] = Slot{};
        --count_;
    }
    void Clear() noexcept {
        slots_.reset();
        size_ = mask_ = count_ = 0;
    }
    std::size_t Count() const noexcept { return count_; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        T* value = nullptr;
    };
    void Put(std::uint64_t hash, T* value) noexcept {
        std::size_t i = hash & mask_;
        while (slots_[i].value != nullptr) i = (i + 1) & mask_;
        slots_[i] = Slot{hash, value};
    }
    bool Grow() noexcept {
        const std::size_t size = size_ == 0 ? 64 : size_ * 2;
        std::unique_ptr<Slot[]> old(slots_.release());
        const std::size_t oldSize = size_;
        slots_.reset(new (std::nothrow) Slot[size]);
        if (!slots_) {
            slots_ = std::move(old);
            return false;
        }
        size_ = size;
        mask_ = size - 1;
        for (std::size_t i = 0; i < oldSize; ++i)
            if (old[i].value != nullptr) Put(old[i].hash, old[i].value);
        return true;
    }
    std::unique_ptr<Slot[]> slots_;
    std::size_t size_ = 0, mask_ = 0, count_ = 0;
};

}  // namespace sprite_font_detail
