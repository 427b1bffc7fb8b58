#pragma once

// A length-counted text of 8-bit characters with a fixed maximum length, as the station's files,
// screens and fonts use it. Storing a longer text keeps its first `Bound` characters; joining two
// texts stops at 255 characters.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kMaxTextLength = 255;

template <int Bound>
class BoundedText {
    static_assert(Bound >= 1 && Bound <= kMaxTextLength);

  public:
    constexpr BoundedText() = default;
    constexpr BoundedText(const char* text) { Assign(std::string_view(text)); }
    constexpr BoundedText(std::string_view text) { Assign(text); }
    BoundedText(const std::string& text) { Assign(text); }
    // A single character converts to a text of length 1.
    constexpr explicit BoundedText(unsigned char character) { Append(character); }

    template <int Other>
    constexpr BoundedText(const BoundedText<Other>& other) {
        Assign(other.View());
    }

    template <int Other>
    constexpr BoundedText& operator=(const BoundedText<Other>& other) {
        Assign(other.View());
        return *this;
    }

    constexpr int Length() const { return length_; }
    constexpr bool Empty() const { return length_ == 0; }

    // 0-based access; the routines of the text library count from 1 on top of this.
    constexpr unsigned char operator[](int index) const {
        return characters_[static_cast<std::size_t>(index)];
    }

    // Appends one character when there is room; returns whether it was kept.
    constexpr bool Append(unsigned char character) {
        if (length_ >= Bound) {
            return false;
        }
        characters_[static_cast<std::size_t>(length_)] = character;
        ++length_;
        return true;
    }

    constexpr void Truncate(int length) {
        if (length >= 0 && length < length_) {
            length_ = length;
        }
    }

    std::string_view View() const {
        return {reinterpret_cast<const char*>(characters_.data()),
                static_cast<std::size_t>(length_)};
    }
    std::string ToString() const { return std::string(View()); }

    // Byte-wise comparison: case matters, and a text that begins a longer one is the smaller.
    template <int Other>
    constexpr bool operator==(const BoundedText<Other>& other) const {
        return Compare(other) == 0;
    }
    constexpr bool operator==(const char* other) const { return *this == BoundedText<255>(other); }

    template <int Other>
    constexpr std::strong_ordering operator<=>(const BoundedText<Other>& other) const {
        return Compare(other) <=> 0;
    }

  private:
    constexpr void Assign(std::string_view text) {
        length_ = 0;
        for (char character : text) {
            if (!Append(static_cast<unsigned char>(character))) {
                break;
            }
        }
    }

    template <int Other>
    constexpr int Compare(const BoundedText<Other>& other) const {
        int common = length_ < other.Length() ? length_ : other.Length();
        for (int i = 0; i < common; ++i) {
            if ((*this)[i] != other[i]) {
                return (*this)[i] < other[i] ? -1 : 1;
            }
        }
        return length_ == other.Length() ? 0 : (length_ < other.Length() ? -1 : 1);
    }

    std::array<unsigned char, static_cast<std::size_t>(Bound)> characters_{};
    int length_ = 0;
};

using Text = BoundedText<kMaxTextLength>;

// Joining stops at 255 characters and drops the excess of the right-hand text.
template <int Left, int Right>
constexpr Text operator+(const BoundedText<Left>& left, const BoundedText<Right>& right) {
    Text joined = left;
    for (int i = 0; i < right.Length(); ++i) {
        if (!joined.Append(right[i])) {
            break;
        }
    }
    return joined;
}

template <int Left>
constexpr Text operator+(const BoundedText<Left>& left, const char* right) {
    return left + Text(right);
}

template <int Right>
constexpr Text operator+(const char* left, const BoundedText<Right>& right) {
    return Text(left) + right;
}

// An integer in decimal with no leading zeros or blanks; a minus sign before a negative value.
inline Text IntegerToText(std::int64_t value) {
    return Text(std::to_string(value));
}
