#include "sine_fit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRefinements = 8;
constexpr double kLargestSinadDb = 200;

// Solves m x = v in place by elimination with partial pivoting; m is size x size.
bool Solve(double m[4][4], double v[4], int size) {
    for (int column = 0; column < size; ++column) {
        int pivot = column;
        for (int row = column + 1; row < size; ++row)
            if (std::fabs(m[row][column]) > std::fabs(m[pivot][column])) pivot = row;
        if (m[pivot][column] == 0) return false;
        std::swap(m[pivot], m[column]);
        std::swap(v[pivot], v[column]);
        for (int row = column + 1; row < size; ++row) {
            double factor = m[row][column] / m[column][column];
            for (int k = column; k < size; ++k) m[row][k] -= factor * m[column][k];
            v[row] -= factor * v[column];
        }
    }
    for (int row = size - 1; row >= 0; --row) {
        for (int k = row + 1; k < size; ++k) v[row] -= m[row][k] * v[k];
        v[row] /= m[row][row];
    }
    return true;
}

// The window's sample times, centred so that the frequency's column is well conditioned.
double TimeOf(size_t i, size_t count) { return static_cast<double>(i) - (static_cast<double>(count) - 1) / 2; }

struct Model {
    double a = 0, b = 0, c = 0;  // a cos(wt) + b sin(wt) + c
    double omega = 0;
};

// One least-squares step: with the frequency fixed (size 3) the exact fit of a, b and c; with
// it free (size 4) a Gauss-Newton step that also moves the frequency.
bool Step(const double* x, size_t count, Model* model, int size) {
    double m[4][4] = {}, v[4] = {};
    for (size_t i = 0; i < count; ++i) {
        double t = TimeOf(i, count);
        double cosine = std::cos(model->omega * t), sine = std::sin(model->omega * t);
        double column[4] = {cosine, sine, 1, t * (model->b * cosine - model->a * sine)};
        double residual = x[i] - (size == 4 ? model->a * cosine + model->b * sine + model->c : 0);
        for (int r = 0; r < size; ++r) {
            v[r] += column[r] * residual;
            for (int k = 0; k < size; ++k) m[r][k] += column[r] * column[k];
        }
    }
    if (!Solve(m, v, size)) return false;
    if (size == 3) {
        model->a = v[0], model->b = v[1], model->c = v[2];
    } else {
        model->a += v[0], model->b += v[1], model->c += v[2];
        model->omega += v[3];
    }
    return true;
}

// The power at omega of the window less its mean, by a rotating phasor.
double PowerAt(const double* x, size_t count, double mean, double omega) {
    double re = 0, im = 0, rotRe = 1, rotIm = 0;
    double stepRe = std::cos(omega), stepIm = -std::sin(omega);
    for (size_t i = 0; i < count; ++i) {
        re += (x[i] - mean) * rotRe;
        im += (x[i] - mean) * rotIm;
        double nextRe = rotRe * stepRe - rotIm * stepIm;
        rotIm = rotRe * stepIm + rotIm * stepRe;
        rotRe = nextRe;
    }
    return re * re + im * im;
}

// The frequency of most power on a grid fine enough (a radian less across the window) that
// the refinement starts within its reach.
double CoarseOmega(const double* x, size_t count, double guess, double searchShare) {
    double mean = 0;
    for (size_t i = 0; i < count; ++i) mean += x[i];
    mean /= static_cast<double>(count);
    double step = 1.0 / static_cast<double>(count);
    int steps = static_cast<int>(std::ceil(guess * searchShare / step));
    double best = guess, bestPower = -1;
    for (int k = -steps; k <= steps; ++k) {
        double omega = guess + k * step;
        double power = PowerAt(x, count, mean, omega);
        if (power > bestPower) bestPower = power, best = omega;
    }
    return best;
}

}  // namespace

double SineFit::SinadDb() const {
    double signal = amplitude * amplitude / 2;
    if (residualPower <= 0) return kLargestSinadDb;
    return std::min(kLargestSinadDb, 10 * std::log10(signal / residualPower));
}

SineFit FitSine(const double* samples, size_t count, double omegaGuess, double searchShare) {
    SineFit fit;
    if (count < 8) return fit;
    Model model;
    model.omega = CoarseOmega(samples, count, omegaGuess, searchShare);
    if (!Step(samples, count, &model, 3)) return fit;
    for (int i = 0; i < kRefinements; ++i) {
        double before = model.omega;
        if (!Step(samples, count, &model, 4)) break;
        if (std::fabs(model.omega - before) < 1e-13) break;
    }
    Step(samples, count, &model, 3);
    double residual = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = TimeOf(i, count);
        double e = samples[i] - (model.a * std::cos(model.omega * t) + model.b * std::sin(model.omega * t) + model.c);
        residual += e * e;
    }
    fit.amplitude = std::hypot(model.a, model.b);
    fit.omega = model.omega;
    fit.residualPower = residual / static_cast<double>(count);
    return fit;
}
