/* Time from a button press sent with XTest to the first pixels the game's
 * window changes (XDamage), over several presses at one place.
 *
 *   press_latency WINDOW X Y [PRESSES]    (window-relative pixel X, Y)
 *
 * Prints one line a press, then the median and the mean, in milliseconds.
 * The presses fall evenly over the 70 Hz retrace: after the window has been
 * still for a while, each waits a different share of a frame (in shuffled
 * order), so a game that waits for the retrace is measured over all of its
 * phases, not over the few that a fixed rhythm would pick. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int compare(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static int gcd(int a, int b) { return b ? gcd(b, a % b) : a; }

/* Waits for the display's next event, ms at most. */
static void wait_display(Display *d, double ms) {
    if (XPending(d)) return;
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, ms < 0 ? 0 : (int)(ms + 1));
}

/* Drops the damage so far, waiting until none has come for quiet_ms. */
static void settle(Display *d, Damage damage, int event_base, double quiet_ms) {
    double last = now_ms();
    while (now_ms() - last < quiet_ms) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == event_base + XDamageNotify) last = now_ms();
        }
        XDamageSubtract(d, damage, None, None);
        XFlush(d);
        wait_display(d, quiet_ms - (now_ms() - last));
    }
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: press_latency WINDOW X Y [PRESSES]\n");
        return 2;
    }
    Window window = (Window)strtoul(argv[1], NULL, 0);
    int x = atoi(argv[2]), y = atoi(argv[3]), presses = argc > 4 ? atoi(argv[4]) : 9;
    Display *d = XOpenDisplay(NULL);
    int event_base, error_base, major, minor;
    if (!d || !XDamageQueryExtension(d, &event_base, &error_base) ||
        !XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "press_latency: no display with XDamage and XTest\n");
        return 1;
    }
    XDamageQueryExtension(d, &event_base, &error_base);
    Damage damage = XDamageCreate(d, window, XDamageReportNonEmpty);
    XWarpPointer(d, None, window, 0, 0, 0, 0, x, y);
    XFlush(d);
    int stride = presses * 38 / 100 + 1;
    while (gcd(stride, presses) != 1) ++stride;
    double *took = calloc((size_t)presses, sizeof *took);
    int n = 0;
    for (int i = 0; i < presses; ++i) {
        settle(d, damage, event_base, 400);
        /* Press i waits a share of a frame: each of 0 .. presses - 1 once,
         * in strides of about 0.38 of them, so that neighbours differ. */
        int share = (int)(((long)i * stride) % presses);
        usleep((useconds_t)((share + 0.5) * 14268 / presses));
        double sent = now_ms();
        XTestFakeButtonEvent(d, 1, True, 0);
        XFlush(d);
        double seen = -1;
        while (seen < 0 && now_ms() - sent < 1000) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == event_base + XDamageNotify && seen < 0) seen = now_ms();
            }
            if (seen < 0) wait_display(d, 1000 - (now_ms() - sent));
        }
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        if (seen >= 0) {
            took[n++] = seen - sent;
            printf("  press %d: %.1f ms\n", i + 1, seen - sent);
        } else {
            printf("  press %d: no pixels changed within a second\n", i + 1);
        }
    }
    if (n) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += took[i];
        qsort(took, (size_t)n, sizeof *took, compare);
        double median = n % 2 ? took[n / 2] : (took[n / 2 - 1] + took[n / 2]) / 2;
        printf("  median %.2f ms, mean %.2f ms over %d presses\n", median, sum / n, n);
    }
    XCloseDisplay(d);
    return n ? 0 : 1;
}
