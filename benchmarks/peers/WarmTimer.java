// How the Java peers time a job: the JIT is warmed first, by untimed jobs
// until five in a row bring no new best (one job leaves it far from warm);
// then each timed run starts after a collection, so that the previous run's
// garbage is not this run's cost, and the median is the figure.
import java.util.Arrays;

final class WarmTimer {
    interface Job {
        void run() throws Exception;
    }

    final int warmupJobs;
    final double medianMs;

    private WarmTimer(int warmupJobs, double medianMs) {
        this.warmupJobs = warmupJobs;
        this.medianMs = medianMs;
    }

    static WarmTimer time(Job job, int runs) throws Exception {
        int warmupJobs = 0;
        double best = Double.MAX_VALUE;
        for (int sinceBest = 0; sinceBest < 5; ++warmupJobs) {
            double time = timed(job);
            if (time < best) {
                best = time;
                sinceBest = 0;
            } else {
                ++sinceBest;
            }
        }
        double[] times = new double[runs];
        for (int run = 0; run < runs; ++run) {
            System.gc();
            times[run] = timed(job);
        }
        Arrays.sort(times);
        return new WarmTimer(warmupJobs, times[runs / 2]);
    }

    private static double timed(Job job) throws Exception {
        long start = System.nanoTime();
        job.run();
        return (System.nanoTime() - start) / 1e6;
    }
}
