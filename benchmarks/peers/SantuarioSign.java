// Signs a document with Apache Santuario as the control does: enveloped,
// Canonical XML 1.0 without comments, RSA-SHA1, KeyValue and X509Data.
//   java SantuarioSign <document.xml> <key+cert.p12> <password> <runs> <signed.xml>
// Times parse, sign and serialisation inside the process and prints the
// median as sign_ms=...; writes the last signed document. The JIT is warmed
// first (WarmTimer.java), its jobs printed as warmup_jobs=...
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.FileInputStream;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.security.KeyStore;
import java.security.PrivateKey;
import java.security.cert.X509Certificate;
import javax.xml.parsers.DocumentBuilderFactory;
import javax.xml.transform.TransformerFactory;
import javax.xml.transform.dom.DOMSource;
import javax.xml.transform.stream.StreamResult;
import org.apache.xml.security.Init;
import org.apache.xml.security.c14n.Canonicalizer;
import org.apache.xml.security.signature.XMLSignature;
import org.apache.xml.security.transforms.Transforms;
import org.apache.xml.security.utils.Constants;
import org.apache.xml.security.utils.ElementProxy;
import org.w3c.dom.Document;

public final class SantuarioSign {
    private static final String DSIG = "http://www.w3.org/2000/09/xmldsig#";

    public static void main(String[] args) throws Exception {
        // Read before Santuario's classes load: base64 and elements without line breaks, as ours.
        System.setProperty("org.apache.xml.security.ignoreLineBreaks", "true");
        Init.init();
        ElementProxy.setDefaultPrefix(DSIG, "");
        byte[] document = Files.readAllBytes(Paths.get(args[0]));
        char[] password = args[2].toCharArray();
        KeyStore store = KeyStore.getInstance("PKCS12");
        try (InputStream p12 = new FileInputStream(args[1])) {
            store.load(p12, password);
        }
        String alias = store.aliases().nextElement();
        PrivateKey key = (PrivateKey) store.getKey(alias, password);
        X509Certificate certificate = (X509Certificate) store.getCertificate(alias);
        int runs = Integer.parseInt(args[3]);

        byte[][] signed = new byte[1][];
        WarmTimer timer = WarmTimer.time(() -> signed[0] = sign(document, key, certificate), runs);
        Files.write(Paths.get(args[4]), signed[0]);
        System.out.printf("sign_ms=%.2f warmup_jobs=%d%n", timer.medianMs, timer.warmupJobs);
    }

    private static byte[] sign(byte[] bytes, PrivateKey key, X509Certificate certificate) throws Exception {
        DocumentBuilderFactory factory = DocumentBuilderFactory.newInstance();
        factory.setNamespaceAware(true);
        // No external subset, as the control.
        factory.setFeature("http://apache.org/xml/features/nonvalidating/load-external-dtd", false);
        Document document = factory.newDocumentBuilder().parse(new ByteArrayInputStream(bytes));

        XMLSignature signature = new XMLSignature(document, null, XMLSignature.ALGO_ID_SIGNATURE_RSA_SHA1,
                                                  Canonicalizer.ALGO_ID_C14N_OMIT_COMMENTS);
        document.getDocumentElement().appendChild(signature.getElement());
        Transforms transforms = new Transforms(document);
        transforms.addTransform(Transforms.TRANSFORM_ENVELOPED_SIGNATURE);
        signature.addDocument("", transforms, Constants.ALGO_ID_DIGEST_SHA1);
        signature.addKeyInfo(certificate.getPublicKey());
        signature.addKeyInfo(certificate);
        signature.sign(key);

        ByteArrayOutputStream out = new ByteArrayOutputStream(bytes.length + 4096);
        TransformerFactory.newInstance().newTransformer().transform(new DOMSource(document), new StreamResult(out));
        return out.toByteArray();
    }
}
