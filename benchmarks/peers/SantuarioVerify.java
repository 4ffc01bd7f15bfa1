// Verifies a signed document with Apache Santuario as a receiver does: parse,
// find the Signature, check every reference and the signature value with the
// certificate of its X509Data, under Santuario's secure validation (its limits
// on references and transforms, no fetching).
//   java SantuarioVerify <signed.xml> <runs>
// Times parse and verification inside the process and prints the median as
// verify_ms=...; fails when the signature does not verify. The JIT is warmed
// first (WarmTimer.java), its jobs printed as warmup_jobs=...
import java.io.ByteArrayInputStream;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.security.cert.X509Certificate;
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

        WarmTimer timer = WarmTimer.time(() -> verify(document), runs);
        System.out.printf("verify_ms=%.2f warmup_jobs=%d%n", timer.medianMs, timer.warmupJobs);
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
