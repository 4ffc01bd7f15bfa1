// Verifies a signed document with Apache Santuario as a receiver does: parse,
// find the Signature, check every reference and the signature value with the
// certificate of its X509Data, under Santuario's secure validation (its limits
// on references and transforms, no fetching).
//   java SantuarioVerify <signed.xml> <runs>
// Times parse and verification inside the process and prints the median as
// verify_ms=...; fails when the signature does not verify. The JIT is warmed
// first, by untimed jobs until five in a row bring no new best, printed as
// warmup_jobs=...
import java.io.ByteArrayInputStream;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.security.cert.X509Certificate;
import java.util.Arrays;
import javax.xml.parsers.DocumentBuilderFactory;
import org.apache.xml.security.Init;
import org.apache.xml.security.signature.XMLSignature;
import org.w3c.dom.Document;
import org.w3c.dom.Element;

public final class SantuarioVerify {
    private static final String DSIG = "http://www.w3.org/2000/09/xmldsig#";

    public static void main(String[] args) throws Exception {
        Init.init();
        byte[] document = Files.readAllBytes(Paths.get(args[0]));
        int runs = Integer.parseInt(args[1]);

        int warmupJobs = 0;
        double best = Double.MAX_VALUE;
        for (int sinceBest = 0; sinceBest < 5; ++warmupJobs) {
            long start = System.nanoTime();
            verify(document);
            double time = (System.nanoTime() - start) / 1e6;
            if (time < best) {
                best = time;
                sinceBest = 0;
            } else {
                ++sinceBest;
            }
        }
        double[] times = new double[runs];
        for (int run = 0; run < runs; ++run) {
            System.gc();  // the previous run's garbage is not this run's cost
            long start = System.nanoTime();
            verify(document);
            times[run] = (System.nanoTime() - start) / 1e6;
        }
        Arrays.sort(times);
        System.out.printf("verify_ms=%.2f warmup_jobs=%d%n", times[runs / 2], warmupJobs);
    }

    private static void verify(byte[] bytes) throws Exception {
        DocumentBuilderFactory factory = DocumentBuilderFactory.newInstance();
        factory.setNamespaceAware(true);
        factory.setFeature("http://apache.org/xml/features/nonvalidating/load-external-dtd", false);
        Document document = factory.newDocumentBuilder().parse(new ByteArrayInputStream(bytes));
        Element element = (Element) document.getElementsByTagNameNS(DSIG, "Signature").item(0);
        XMLSignature signature = new XMLSignature(element, "", true);
        X509Certificate certificate = signature.getKeyInfo().getX509Certificate();
        if (certificate == null || !signature.checkSignatureValue(certificate))
            throw new IllegalStateException("the signature does not verify");
    }
}
