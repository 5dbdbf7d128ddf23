#pragma once

#include <cstdint>

// A date and time of day, without seconds.
class ISlnTime {
public:
    [[nodiscard]] virtual int32_t getMonth() const = 0; // 1 to 12
    virtual void setMonth(int32_t month) = 0;
    [[nodiscard]] virtual int32_t getDay() const = 0; // day of the month
    virtual void setDay(int32_t day) = 0;
    [[nodiscard]] virtual int32_t getHour() const = 0; // 0 to 23
    virtual void setHour(int32_t hour) = 0;
    [[nodiscard]] virtual int32_t getMinute() const = 0;
    virtual void setMinute(int32_t minute) = 0;
    [[nodiscard]] virtual int32_t getYear() const = 0; // four digits
    virtual void setYear(int32_t year) = 0;

    // Sets this date and time to another's.
    void assign(const ISlnTime& other) {
        setYear(other.getYear());
        setMonth(other.getMonth());
        setDay(other.getDay());
        setHour(other.getHour());
        setMinute(other.getMinute());
    }

protected:
    ISlnTime() = default;
    ~ISlnTime() = default;
    // Protected, so that "*time = other" through the interface, which would copy nothing, does not
    // compile; use assign.
    ISlnTime(const ISlnTime&) = default;
    ISlnTime& operator=(const ISlnTime&) = default;
};

// The plain implementation; values are stored as given, without checks.
class CSlnTime final : public ISlnTime {
public:
    CSlnTime() = default;
    CSlnTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0)
        : m_month(month), m_day(day), m_hour(hour), m_minute(minute), m_year(year) {}

    [[nodiscard]] int32_t getMonth() const override { return m_month; }
    void setMonth(int32_t month) override { m_month = month; }
    [[nodiscard]] int32_t getDay() const override { return m_day; }
    void setDay(int32_t day) override { m_day = day; }
    [[nodiscard]] int32_t getHour() const override { return m_hour; }
    void setHour(int32_t hour) override { m_hour = hour; }
    [[nodiscard]] int32_t getMinute() const override { return m_minute; }
    void setMinute(int32_t minute) override { m_minute = minute; }
    [[nodiscard]] int32_t getYear() const override { return m_year; }
    void setYear(int32_t year) override { m_year = year; }

private:
    int32_t m_month = 1;
    int32_t m_day = 1;
    int32_t m_hour = 0;
    int32_t m_minute = 0;
    int32_t m_year = 1970;
};

// A key frame of an animation: a 24-byte value.
class ISlnKeyFrame {
public:
    union uValue {
        uint64_t words[3];
        unsigned char bytes[24];
    };
    [[nodiscard]] virtual uValue getValue() const = 0;

protected:
    ~ISlnKeyFrame() = default;
};

class CSlnKeyFrame final : public ISlnKeyFrame {
public:
    explicit CSlnKeyFrame(const uValue& value) : m_value(value) {}
    [[nodiscard]] uValue getValue() const override { return m_value; }

private:
    uValue m_value;
};
